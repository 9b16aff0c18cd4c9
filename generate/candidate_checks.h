#pragma once

#include <string>
#include <vector>

#include "generate/run_hooks.h"

// The solver's tests made into hooks of a generation run.

// A candidate check: analyses each candidate the search accepted (mate in depth, no tries),
// keeps it when it has every theme of all_of and none of none_of, and attaches the
// ProblemAnalysis to it for the writers; then asks then, when given.
CandidateCheck analysis_check(int depth, std::vector<std::string> all_of,
                              std::vector<std::string> none_of, CandidateCheck then = {});

// The screen that goes with analysis_check for a run of mates in exactly depth: refuses,
// before the search, a candidate whose first key cannot give the themes asked for.
CandidateScreen theme_screen(int depth, std::vector<std::string> all_of,
                             std::vector<std::string> none_of);

// A candidate check that refuses every candidate failing a game-legality test, before `then`
// (when given) is asked.
CandidateCheck legal_positions_check(CandidateCheck then = {});
