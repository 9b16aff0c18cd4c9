#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/position.h"
#include "notation/fen.h"

// Problems as composers' tools read them: the problemists' caption and the input language of
// the Popeye solver.

// "#2 (5+3)": the stipulation, mate in depth, and the men of White and of Black, kings
// included.
std::string problem_caption(const Position& position, int depth);

// One problem as a Popeye input problem, from its first command to the line before
// NextProblem or EndProblem: BeginProblem (first) or NextProblem (any later problem), the
// title (a remark when too long, see popeye_line), a remark with the caption and the board
// text, a remark with the keys when given (over several Remark lines when long), Pieces White ...
// Black ... (king, queens, rooks, bishops, knights as S, pawns; each kind's squares in board
// order), Stipulation #depth and, as needed, one Option line: HalfDuplex when Black is to move (the
// side to move mates), EnPassant with the double step just played when the board text has an
// en-passant square, NoCastling with the kings and rooks on their castling squares that have no
// castling right.
std::string write_popeye_problem(const Position& position, int depth, bool first,
                                 const std::string& title, const std::string& keys);

// The longest line written for Popeye, which stops reading a file at a line longer than
// it takes (a little over 256 characters), solving nothing from there on.
constexpr std::size_t popeye_line_limit = 250;

// text as one or more Remark lines, each within popeye_line_limit: split between words, a
// word too long for a line cut.
std::string popeye_remark(const std::string& text);

// "<command> <text>" as one line, or, when that is longer than popeye_line_limit, as the
// Remark lines of "<command> <text>", so that nothing is cut and Popeye reads on.
std::string popeye_line(const std::string& command, const std::string& text);

// The lines that carry a problem's source into a Popeye problem, from the EPD operations kept
// of its input line (the id goes into the title): "Author" with each author operation,
// "Origin" with each source operation (popeye_line), then Remark lines for each other
// operation: the remark alone for c0 (none for an empty one), the opcode and its operands as
// written otherwise.
std::string write_popeye_source(const std::vector<EpdOperation>& operations);

// What ends a Popeye input file after its last problem.
inline const char* const popeye_end = "EndProblem\n";
