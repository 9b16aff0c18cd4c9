#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"

// The solution as problemists write it, from a problem's analysis: each key marked "!", what
// it threatens, then the defences and the mates after them.
enum class SolutionForm {
    // The defences that matter: those after which the mate differs from the threat's, and
    // those that refute a try.
    short_form,
    // Every defence, with every continuation that still mates in time, so duals show.
    full_form,
};

// One line of the solution and its depth: 0 for a key, 1 for the defences of the key, 2 for
// the defences after White's second move.
struct FormLine {
    int indent = 0;
    std::string text;
};

// The lines of every key of analysis (a mate in at most n with the side of position to move;
// tries, when the analysis has them, count for the short form). position is the problem's,
// unchanged on return.
//
//   1. Rg7! (2. Qc8#)               the key and its threat; "zz" when it leaves Black in
//                                   zugzwang, nothing when it checks
//     1... Kd8 2. Qf8#, 2. Qd7#     a defence and the mate after it (the full form: every
//                                   continuation that mates in the moves left, quickest first)
//
// A threat is marked "short threat" when it mates in fewer moves than are left, "checking
// threat" when every one of its moves checks without mating. White's later moves that do not mate
// carry their own threat or "zz" the same way, and their defences follow one level deeper.
std::vector<FormLine> solution_form(Position& position, const ProblemAnalysis& analysis, int n,
                                    SolutionForm form, MoveWriter write);

// The set play as the form writes it under "Set play:", from indent 0: in the full form each
// Black move that has a set mate, as if Black were to move, with its mates (see set_play); in
// the short form only those whose set mate the first key changes (set_mate_after_key), each
// with its first mate. Empty when there is none. For a PGN comment,
// or any place that shows the set play apart.
std::vector<FormLine> set_play_form(Position& position, const ProblemAnalysis& analysis, int n,
                                    MoveWriter write, SolutionForm form = SolutionForm::full_form);

// The lines as text, each indented two blanks a level and ended by a newline.
std::string write_solution_form(const std::vector<FormLine>& lines);
