#pragma once

#include <string>

#include "core/position.h"

// Tests that a position could have arisen in a game. Each is a necessary condition only: a
// position that passes them all may still be unreachable (see docs/analysis.md).

// The tests in the order they are made; the first that fails names the verdict.
enum class LegalityFault {
    none,
    pawn_on_end_rank,         // a pawn on rank 1 or 8
    too_many_pawns,           // more than 8 pawns of one colour
    too_many_men,             // more than 16 men of one colour
    promotions,               // more men beyond the starting set than missing pawns
    pawn_captures,            // pawn files that need more captures than men the other side lost
    shut_in_bishop,           // a bishop on its back rank that no bishop could have reached
    opponent_in_check,        // the side not to move is in check
    check_by_three,           // the side to move is in check by three men or more
    double_check_by_leapers,  // two checking men of which neither is a slider
    en_passant,               // an en-passant square that no double step as the last move explains
    check_unexplained,        // no last move of the other side gives this check
    no_last_move,             // the side not to move has no move it could have played last
};

struct LegalityVerdict {
    LegalityFault fault = LegalityFault::none;
    Side side = white;          // whose men break the rule
    int needed = 0;             // promotions or captures needed; men, pawns or checkers counted
    int available = 0;          // missing pawns or missing men of the other side
    Square square = no_square;  // the pawn, bishop or en-passant square concerned
    int kinds[2] = {0, 0};      // the two leapers of a double check (absolute piece codes)
};

// The first test that position fails, for the side to move (White in every generated
// candidate); fault none when it passes them all. Looks only at the board, the side to move
// and the en-passant square, never at castling rights. Allocates nothing; the position is
// unchanged.
LegalityVerdict check_legality(const Position& position);

// The verdict in words for a reader ("White's pawns need 3 captures, but only 2 Black men
// are missing"); empty for fault none.
std::string describe(const LegalityVerdict& verdict);
