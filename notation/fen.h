#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/position.h"
#include "notation/coordinates.h"

// Longest board text: 64 letters, 7 separators and " w - -".
constexpr int fen_text_capacity = 128;

// Writes the placement of `board` followed by " w - -" into out (at least 78 bytes) and
// returns the position of the zero byte. Reads nothing but `board`.
char* write_fen(const Position& position, char* out);
std::string write_fen(const Position& position);

// The four position fields as they stand in `position`: placement, side to move, the castling
// rights (KQkq order) or "-", and the en-passant square or "-".
std::string write_fen_fields(const Position& position);

// Parses a FEN or EPD position: placement, side to move, castling field ("-" or any of K, Q,
// k, q once each, in any order, each with its king and rook on their starting squares),
// en-passant square, then either one or two move counters (whole numbers) or, when
// `allow_operations` is set, EPD operations (opcode, operands, ';'), which are checked for their
// form and ignored. Returns false with a message naming the fault for malformed input, for
// positions the core cannot hold (not exactly one king a side, pawns on rank 1 or 8, more than 17
// men a side) and for positions with the side not to move in check.
bool read_fen(std::string_view text, Position& position, std::string& error,
              bool allow_operations = false);

// One EPD operation: its opcode and its operands as written from the first one on, with the
// quotes of strings removed and the blanks at the end dropped (`id "Mate in 2 Test 1";` gives
// "id" and "Mate in 2 Test 1").
struct EpdOperation {
    std::string opcode;
    std::string operands;
    // The operands as written, quotes kept and the blanks at the end dropped, so that the
    // operation can be written back as it came (`c0 "Loyd, 1858"`).
    std::string written;
};

// The operation as an EPD line carries it: opcode, a blank and the written operands (none for
// an operation without), then ';'.
std::string write_epd_operation(const EpdOperation& operation);

// read_fen with operations allowed, which also gives the operations of the line in order (none
// when move counters or nothing follow the position fields). Leaves operations unchanged when
// it returns false.
bool read_epd(std::string_view text, Position& position, std::vector<EpdOperation>& operations,
              std::string& error);
