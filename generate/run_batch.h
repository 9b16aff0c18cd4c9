#pragma once

#include <string>

#include "generate/settings.h"
#include "notation/problem.h"
#include "problem/exact_mate.h"

// What a run does to the window: show the tested and found counters, append a board text to
// the list. The dialog and the tests each supply one.
struct RunEffects {
    virtual ~RunEffects() = default;
    virtual void show_tested(int tested) = 0;
    virtual void show_found(int found) = 0;
    virtual void append_position(const std::string& board_text) = 0;
};

// One timer tick of a run of settings: draws and searches candidates until, after at least 21
// tries, one is not accepted, or until found reaches requested. A candidate is accepted when
// the search proves a mate in exactly settings.depth. Each accepted position's board text goes
// to effects.append_position and the problem to the end of problems. Reads the counts, the
// filters and the pawn rule afresh for every try, so that a change made meanwhile (by effects,
// say) applies from the next one.
// Returns the new tested count, or 0 when found has reached requested.
int run_batch(const RunSettings& settings, int requested, int& found, int tested,
              RunEffects& effects, std::vector<Problem>& problems);
