#pragma once

#include <string>

#include "core/position.h"

// Longest standard move text: a piece with both origin coordinates, capture and mark (Qh4xe1#),
// or a pawn capture with promotion and mark (dxe8=Q#).
constexpr int standard_san_text_capacity = 10;

// Writes move (legal, of the side to move in position) in standard algebraic notation, as PGN
// readers expect it, at out and returns the position of the zero byte written: the origin's
// file, else its rank, else both, only when another legal move of the same kind of piece
// reaches the same square; "=Q" style promotions; pawn captures by their file and "x"; "O-O"
// and "O-O-O" for castling; "+" or "#". The system's own key-move text (write_system_move) is a
// different notation. The position is played on and restored.
char* write_standard_san(char* out, Move move, Position& position);
std::string write_standard_san(Move move, Position& position);

// Reads one move in standard algebraic notation as a strict PGN reader would: the piece
// letter (none for a pawn), the origin's file and/or rank where given, "x" exactly when the
// move captures, the destination, "=Q" style promotion, and "+" or "#" exactly when the move
// checks or mates; a castling only as "O-O" or "O-O-O". The text must name exactly one legal move
// of the side to move; otherwise returns no_move with error saying why. The position is played on
// and restored.
Move read_standard_san(Position& position, const std::string& text, std::string& error);
