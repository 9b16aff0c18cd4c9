#pragma once

#include <string>
#include <vector>

#include "generate/settings.h"

// Which theme filters a generation run can pass at all, decided from the themes' definitions
// and from what the run's depth, key-move filters, pawn rule and material force.

// When a rule holds: always, or for some settings of the run only.
enum class ThemeRuleWhen {
    always,
    depth_1,
    depth_2,
    depth_3,
    depth_4,
    depth_5,
    not_depth_1,
    not_depth_2,
    not_depth_3,
    not_depth_4,
    not_depth_5,
    no_check_first,
    no_capture_first,
    one_solution,
    no_seventh_rank_pawns,
    no_white_pawn,
    bare_black_king,
    one_black_man_at_most,
    two_black_men_at_most,
    one_white_man_at_most,
    // White has no man of these kinds, and no pawn that can promote to one in time: by the
    // last move of the stipulation, or for a line piece by the move before it.
    no_white_knight,
    no_white_rook_or_queen,
    no_white_line_piece_before_the_last_move,
    seven_men_at_most,
    eight_to_twelve_men,
    more_than_seven_men,
    not_eight_to_twelve_men,
};

// No problem of a run for which when holds has every theme of with and none of without
// (theme names separated by blanks; either may be empty, not both).
struct ThemeRule {
    const char* with;
    const char* without;
    ThemeRuleWhen when;
    const char* reason;
};

// Every rule, each provable from the definitions of the themes and of the run.
const std::vector<ThemeRule>& theme_rules();

// Whether rule holds for a run with these settings.
bool theme_rule_holds(const ThemeRule& rule, const RunSettings& settings);

// Why no problem of a run with these settings could have every theme of all_of and none of
// none_of, as a message; empty when some could as far as the rules tell. What each rule
// forces (a wanted theme rules out another, all but one theme of a rule refused) is followed
// on until nothing more follows, so combinations of rules are seen too. The names must be
// theme_names().
std::string themes_out_of_reach(const RunSettings& settings, const std::vector<std::string>& all_of,
                                const std::vector<std::string>& none_of);
