#pragma once

#include <string>

#include "core/position.h"

// The key-move filters, read at the root of the exact-mate test.
struct KeyMoveFilters {
    bool no_check_first = false;
    bool no_capture_first = false;
    bool one_solution_only = false;
};

// What one thread's exact-mate test reads and writes: the filters applied at the root and the
// key-move text of the candidate under test (complete only when the root is exact).
struct SearchContext {
    KeyMoveFilters filters;
    std::string solution_text;
};

// What the exact-mate test found for the side to move.
enum class MateVerdict {
    exact,    // mate in exactly the plies asked: the position is a problem
    shorter,  // a mate in fewer plies, along the line the scan settled on
    refused,  // a key move that a filter refuses
    none,     // no mate within the plies asked (or no legal move)
};

struct MateSearchResult {
    MateVerdict verdict;
    int plies;  // for exact and shorter: the plies to that mate; else 0
};

// The generator's acceptance test, mate in exactly N: full-width search of plies plies
// (2N - 1) from the position, the key-move filters applied at its root. exact means that the
// side to move mates in exactly N, and then context.solution_text holds every key move, in
// generation order, blank-separated. The position is unchanged on return. Allocates nothing
// once solution_text has grown to its working size.
MateSearchResult test_exact_mate(Position& position, int plies, SearchContext& context);
