#pragma once

#include <string>

#include "core/position.h"

// What an EPD line says of its position, checked against the composers' solve: the shortest
// forced mate ("dm N") and the first moves that force mate within depth ("bm", in the
// system's notation or standard SAN, in any order). dm and bm are the operands as the line
// has them, or null when the line has none. Returns the first false claim in words, empty
// when both are true. A dm beyond 3 moves is false when a shorter mate exists and is not
// looked at further. The position is unchanged.
std::string false_epd_claim(Position& position, const std::string* dm, const std::string* bm,
                            int depth);
