#include "generate/theme_reach.h"

#include <algorithm>
#include <sstream>

#include "core/types.h"
#include "problem/analysis.h"
#include "problem/depths.h"

namespace {

using W = ThemeRuleWhen;

// A depth rule for each depth.
static_assert(static_cast<int>(W::depth_5) - static_cast<int>(W::depth_1) + 1 == deepest_depth);
static_assert(static_cast<int>(W::not_depth_5) - static_cast<int>(W::not_depth_1) + 1 ==
              deepest_depth);

// A set of themes, bit t for theme_names()[t].
using ThemeSet = std::uint64_t;

ThemeSet set_of(const std::string& names) {
    ThemeSet set = 0;
    std::istringstream words(names);
    for (std::string name; words >> name;)
        for (std::size_t t = 0; t < theme_names().size(); ++t)
            if (theme_names()[t] == name) set |= ThemeSet{1} << t;
    return set;
}

ThemeSet set_of(const std::vector<std::string>& names) {
    ThemeSet set = 0;
    for (const std::string& name : names) set |= set_of(name);
    return set;
}

std::string names_of(ThemeSet set, const char* last_joint) {
    std::vector<std::string> names;
    for (std::size_t t = 0; t < theme_names().size(); ++t)
        if (set & (ThemeSet{1} << t)) names.push_back(theme_names()[t]);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last_joint : ", ") + names[i];
    return text;
}

// What the rule says, as a sentence: "no problem of this run has threat and zugzwang",
// "every problem of this run has one of check, threat or zugzwang".
std::string statement_of(const ThemeRule& rule) {
    const ThemeSet with = set_of(rule.with), without = set_of(rule.without);
    if (!with)
        return std::string("every problem of this run has ") +
               (without & (without - 1) ? "one of " : "") + names_of(without, " or ");
    return "no problem of this run has " + names_of(with, " and ") +
           (without ? " but not " + names_of(without, " or ") : "");
}

}  // namespace

const std::vector<ThemeRule>& theme_rules() {
    static const std::vector<ThemeRule> rules = {
        // What the depth forces: every problem of a run mates in exactly its depth.
        {"mateIn1", "", W::not_depth_1, "every problem mates in exactly --depth moves"},
        {"mateIn2", "", W::not_depth_2, "every problem mates in exactly --depth moves"},
        {"mateIn3", "", W::not_depth_3, "every problem mates in exactly --depth moves"},
        {"mateIn4", "", W::not_depth_4, "every problem mates in exactly --depth moves"},
        {"mateIn5", "", W::not_depth_5, "every problem mates in exactly --depth moves"},
        {"", "mateIn1", W::depth_1, "every problem mates in exactly --depth moves"},
        {"", "mateIn2", W::depth_2, "every problem mates in exactly --depth moves"},
        {"", "mateIn3", W::depth_3, "every problem mates in exactly --depth moves"},
        {"", "mateIn4", W::depth_4, "every problem mates in exactly --depth moves"},
        {"", "mateIn5", W::depth_5, "every problem mates in exactly --depth moves"},
        {"", "check", W::depth_1, "the key of a mate in one mates, so it checks"},
        {"sacrifice", "", W::depth_1, "after the key of a mate in one Black has no reply"},
        {"flightGiving", "", W::depth_1,
         "after the key of a mate in one the Black king has no square to go to"},
        {"dual", "", W::depth_1, "the solution of a mate in one has no Black move"},
        // A mate in one's solution is the one mate of its first key.
        {"doubleCheck pureMate", "", W::depth_1,
         "a mate in one has one mate, and a pure mate is given by one man"},
        {"smotheredMate backRankMate", "", W::depth_1,
         "a mate in one has one mate, and a king whose every neighbour holds its own men "
         "cannot be checked from its own rank"},
        {"setPlay", "", W::depth_1, "the set play of a mate in one would be a mate in none"},
        {"addedMate", "", W::depth_1, "the key of a mate in one leaves Black no defence"},

        // What the themes' definitions say of each other.
        {"check quietMove", "", W::always, "a quietMove key neither checks nor captures"},
        {"capture quietMove", "", W::always, "a quietMove key neither checks nor captures"},
        {"", "check capture quietMove", W::always,
         "a key that neither checks nor captures is a quietMove"},
        {"threat zugzwang", "", W::always,
         "a key threatens or leaves Black in zugzwang, never both"},
        {"check threat", "", W::always, "a checking key neither threatens nor leaves zugzwang"},
        {"check zugzwang", "", W::always, "a checking key neither threatens nor leaves zugzwang"},
        {"", "check threat zugzwang", W::always,
         "a key that does not check threatens or leaves Black in zugzwang"},
        {"enPassant", "capture", W::always, "a key that takes en passant captures"},
        {"underPromotion", "promotion", W::always, "an underpromotion is a promotion"},
        {"doubleCheck", "discoveredCheck", W::always,
         "of the two men of a double check, one is not the man that moved"},
        {"modelMate", "pureMate", W::always, "a model mate is a pure mate"},
        {"idealMate", "modelMate", W::always, "an ideal mate is a model mate"},
        {"completeBlock", "setPlay", W::always, "a complete block has set play"},
        {"changedMate", "setPlay", W::always, "a changed mate is a set mate changed"},
        {"missingMate", "setPlay", W::always, "a missing mate is a set mate gone"},
        {"completeBlock addedMate", "", W::always,
         "in a complete block every Black move has a set mate, so none is added"},
        {"miniature meredith", "", W::always, "a miniature has at most 7 men, a meredith 8 to 12"},

        // What the generator and its filters force.
        {"enPassant", "", W::always, "a generated position has no en-passant square"},
        {"check", "", W::no_check_first, "with --no-check-first no key checks"},
        {"capture", "", W::no_capture_first, "with --no-capture-first no key captures"},
        {"", "uniqueKey", W::one_solution, "with --one-solution every problem has one key"},
        {"promotion", "", W::no_seventh_rank_pawns,
         "with --no-seventh-rank-pawns no White pawn stands where it could promote"},
        {"promotion", "", W::no_white_pawn, "White has no pawn to promote"},
        {"capture", "", W::bare_black_king, "Black has no man but its king to take"},
        {"smotheredMate", "", W::two_black_men_at_most,
         "a king has at least three squares next to it, and Black has too few men to fill them"},
        {"backRankMate", "", W::one_black_man_at_most,
         "a king on its first rank has at least two squares next to it on its second rank, and "
         "Black has too few men to fill them"},
        {"doubleCheck", "", W::one_white_man_at_most,
         "a king gives no check, and White has one man besides it"},
        {"sacrifice", "", W::one_white_man_at_most,
         "once White's one man besides its king is taken, White cannot mate"},
        // What White's men can never do. A man that checks only by standing next to the king
        // or by a line cannot reach a king walled in by its own men; along a rank only rooks
        // and queens check; and the position before a White move has no check in it, so a
        // man that has not moved can check only through a line that the move opened.
        {"smotheredMate", "", W::no_white_knight,
         "only a knight checks a king whose every neighbour holds its own men, and White has "
         "no knight nor a pawn that can promote to one in time"},
        {"backRankMate", "", W::no_white_rook_or_queen,
         "only a rook or a queen checks along a rank, and White has none nor a pawn that can "
         "promote to one in time"},
        {"discoveredCheck", "", W::no_white_line_piece_before_the_last_move,
         "only a queen, rook or bishop checks through a line a move opened, and White has none "
         "nor a pawn that can promote to one before its last move"},
        {"", "economical", W::one_white_man_at_most,
         "without White's one man besides its king, White cannot mate"},
        {"miniature", "", W::more_than_seven_men, "the run's material is more than 7 men"},
        {"meredith", "", W::not_eight_to_twelve_men, "the run's material is not 8 to 12 men"},
        {"", "miniature", W::seven_men_at_most, "the run's material is at most 7 men"},
        {"", "meredith", W::eight_to_twelve_men, "the run's material is 8 to 12 men"},
    };
    return rules;
}

namespace {

// Whether a White pawn of a run can have promoted by White's move-th move: a pawn stands on
// the seventh rank at the closest, on the sixth with --no-seventh-rank-pawns, and none of its
// steps can be skipped.
bool may_promote_by(const RunSettings& s, int move) {
    return s.counts[pawn + 6] > 0 && move >= (s.no_seventh_rank_pawns ? 2 : 1);
}

}  // namespace

bool theme_rule_holds(const ThemeRule& rule, const RunSettings& s) {
    int white_pawns = s.counts[pawn + 6], black_men = 0, white_men = 0;
    for (int code = pawn; code <= queen; ++code) {
        black_men += std::max(0, s.counts[-code + 6]);
        white_men += std::max(0, s.counts[code + 6]);
    }
    const int knights = s.counts[knight + 6], bishops = s.counts[bishop + 6];
    const int rooks_and_queens = s.counts[rook + 6] + s.counts[queen + 6];
    // Every man of the material is placed, and each king.
    const int men = 2 + black_men + white_men;
    switch (rule.when) {
        case W::always:
            return true;
        case W::depth_1:
        case W::depth_2:
        case W::depth_3:
        case W::depth_4:
        case W::depth_5:
            return s.depth == 1 + static_cast<int>(rule.when) - static_cast<int>(W::depth_1);
        case W::not_depth_1:
        case W::not_depth_2:
        case W::not_depth_3:
        case W::not_depth_4:
        case W::not_depth_5:
            return s.depth != 1 + static_cast<int>(rule.when) - static_cast<int>(W::not_depth_1);
        case W::no_check_first:
            return s.filters.no_check_first;
        case W::no_capture_first:
            return s.filters.no_capture_first;
        case W::one_solution:
            return s.filters.one_solution_only;
        case W::no_seventh_rank_pawns:
            return s.no_seventh_rank_pawns;
        case W::no_white_pawn:
            return white_pawns == 0;
        case W::bare_black_king:
            return black_men == 0;
        case W::one_black_man_at_most:
            return black_men <= 1;
        case W::two_black_men_at_most:
            return black_men <= 2;
        case W::one_white_man_at_most:
            return white_men <= 1;
        // A mate of the solution comes at White's last move at the latest.
        case W::no_white_knight:
            return knights == 0 && !may_promote_by(s, s.depth);
        case W::no_white_rook_or_queen:
            return rooks_and_queens == 0 && !may_promote_by(s, s.depth);
        case W::no_white_line_piece_before_the_last_move:
            return bishops + rooks_and_queens == 0 && !may_promote_by(s, s.depth - 1);
        case W::seven_men_at_most:
            return men <= 7;
        case W::eight_to_twelve_men:
            return men >= 8 && men <= 12;
        case W::more_than_seven_men:
            return men > 7;
        case W::not_eight_to_twelve_men:
            return men < 8 || men > 12;
    }
    return false;
}

std::string themes_out_of_reach(const RunSettings& settings, const std::vector<std::string>& all_of,
                                const std::vector<std::string>& none_of) {
    ThemeSet wanted = set_of(all_of), refused = set_of(none_of);
    if (const ThemeSet both = wanted & refused)
        return names_of(both, " and ") + (both & (both - 1) ? " are" : " is") +
               " both wanted and refused";
    // Each rule is a clause: not (every theme of with, none of without). When all but one of
    // its themes are settled its way, the last must go the other way; when all are, no problem
    // passes.
    for (bool changed = true; changed;) {
        changed = false;
        for (const ThemeRule& rule : theme_rules()) {
            if (!theme_rule_holds(rule, settings)) continue;
            const ThemeSet with = set_of(rule.with), without = set_of(rule.without);
            if ((with & refused) || (without & wanted)) continue;  // cannot apply
            const ThemeSet open_with = with & ~wanted, open_without = without & ~refused;
            const ThemeSet open = open_with | open_without;
            if (!open)
                return "the theme filters pass no problem: " + statement_of(rule) + " (" +
                       rule.reason + ")";
            if (open & (open - 1)) continue;
            if (open_with) refused |= open_with;
            if (open_without) wanted |= open_without;
            changed = true;
        }
    }
    return {};
}
