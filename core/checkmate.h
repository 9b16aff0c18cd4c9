#pragma once

#include "core/position.h"

// Whether the side to move is mated: in check with no legal reply; false for a side not in
// check. Worked out from the check without playing moves (en passant aside): king steps to
// squares nothing attacks, then, against a single check, captures of the checker and
// interpositions (none against a pawn, knight or the adjacent king, whose checks cannot be
// blocked) by men that are not pinned. The position is unchanged on return.
bool is_checkmated(Position& position);

// For a side not in check, where it has no meaning as a test of mate or stalemate: whether
// none of its king steps to empty squares, its captures and, unless kind names a pawn, knight
// or king, its quiet moves onto the king's lines is legal. The position is unchanged on
// return.
bool no_reply_among_candidates(Position& position, AttackKind kind);

// The moves of the side to move that may mate, in generate_moves order: a superset of its
// mating moves, legal or not, found without playing any. Writes from out and returns one past
// the last.
Move* generate_mate_candidates(const Position& position, Move* out);

// Whether the side to move has a legal move that mates. Plays only the moves that may give
// check and leave the other king no flight, less those that put an undefended man next to that
// king; without castling rights, a piece's move only when the board with the piece moved
// leaves no flight. The position is unchanged on return.
bool has_mating_move(Position& position);
