#pragma once

#include <string>
#include <vector>

#include "core/position.h"

// Longest move text: a piece with both origin coordinates, capture and check mark (Qa3xb2+);
// at most two men of a kind, as in generated problems, never need more than one (Nbxd2+,
// dxe8q#).
constexpr int system_move_text_capacity = 8;

// Writes move (legal, of the side to move in position) in the system's algebraic notation
// at out and returns the position of the zero byte written: disambiguation by the origin's
// file, else its rank, else both (pinned pieces counted), lower-case promotion letter without
// "=", pawn captures by change of file, "O-O" and "O-O-O" for castling, "+" or "#". It is not
// standard SAN (notation/standard_san.h). no_move writes the empty text. The position is
// played on and restored.
char* write_system_move(char* out, Move move, Position& position);
std::string write_system_move(Move move, Position& position);

// Writes "#" or "+" at out when move, played in position, mates or checks, and returns the
// position after what it wrote (no zero byte). Shared by both notations.
char* write_check_mark(char* out, Move move, Position& position);

// The number that opens a move in a written line: "3." before White's move, "3..." before
// Black's. ply counts half-moves from White's first move, so Black's first move is ply 1.
std::string move_number(int ply);

// A move's text in one of the two notations (write_system_move, write_standard_san).
using MoveWriter = std::string (*)(Move move, Position& position);

// The legal moves of position named by the blank-separated texts, each matched against the
// writer's text of every legal move (so pieces are told apart as the writer tells them);
// empty when some text names no move.
std::vector<Move> moves_by_text(Position& position, const std::string& texts,
                                MoveWriter write = write_system_move);
