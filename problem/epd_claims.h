#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/fen.h"

// What an EPD line says of its position, checked against the composers' solve: the shortest
// forced mate ("dm N") and the first moves that force mate within depth ("bm", in the
// system's notation or standard SAN, in any order). dm and bm are the operands as the line
// has them, or null when the line has none. Returns the first false claim in words, empty
// when both are true. A dm beyond 3 moves is false when a shorter mate exists and is not
// looked at further. The position is unchanged.
std::string false_epd_claim(Position& position, const std::string* dm, const std::string* bm,
                            int depth);

// A problem as an EPD line states it: the position (the side to move mates), the depth of its
// caption and its themes (the c1 operation's text, "" for none).
struct StatedProblem {
    Position start{};
    int depth = 0;
    std::string themes;
    std::vector<EpdOperation> operations;  // the line's, in order
};

// Reads a line as generate and solve write it: a FEN or EPD position, optionally with
// operations. The depth is the "dm" operation's, else the one in an id "Mate in N ...", else
// the shortest forced mate, each within shallowest_depth to deepest_depth (problem/depths.h). False
// with error set when the line is no position, its side to move does not force mate in that many
// moves, or its dm or bm is false (see false_epd_claim; bm within the id's depth, else the
// caption's). A depth given (not 0) stands instead of the line's.
bool read_stated_problem(const std::string& line, StatedProblem& problem, std::string& error,
                         int depth = 0);
