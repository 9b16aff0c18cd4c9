#include "generate/theme_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "generate/material.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "problem/analysis.h"
#include "problem/exact_mate.h"

namespace {

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

RunSettings settings_of(const char* signature, int depth, KeyMoveFilters filters = {},
                        bool no_seventh_rank_pawns = false) {
    return {material(signature), depth, filters, no_seventh_rank_pawns};
}

struct ReachRow {
    const char* name;
    RunSettings settings;
    const char* all_of;
    const char* none_of;
    bool refused;
};

}  // namespace

// Filters that no problem can pass are refused, with the rule that shows it; close neighbours
// that some problem passes are not.
TEST(ThemeReach, RefusesWhatNoProblemCanPass) {
    const KeyMoveFilters no_check{1, 0, 0}, no_capture{0, 1, 0}, quiet{1, 1, 0}, one{0, 0, 1};
    const ReachRow rows[] = {
        {"en passant: no generated position has an ep square", settings_of("KPvKP", 2), "enPassant",
         "", true},
        {"a mate in one always checks", settings_of("KQvK", 1), "", "check", true},
        {"one solution is a unique key", settings_of("KQvK", 2, one), "", "uniqueKey", true},
        {"no check, no capture: quiet", settings_of("KQvK", 2, quiet), "", "quietMove", true},
        {"threat and zugzwang", settings_of("KQvK", 2), "threat zugzwang", "", true},
        {"check and quiet", settings_of("KQvK", 2), "check quietMove", "", true},
        {"check and threat", settings_of("KQvK", 2), "check threat", "", true},
        {"underpromotion without promotion", settings_of("KPvK", 2), "underPromotion", "promotion",
         true},
        // Followed through more than one rule.
        {"quiet key, neither threat nor zugzwang", settings_of("KQvK", 3), "quietMove",
         "threat zugzwang", true},
        {"no check first, neither threat nor zugzwang", settings_of("KQvK", 2, no_check), "",
         "threat zugzwang", true},
        {"a zugzwang in one", settings_of("KQvK", 1), "zugzwang", "", true},
        {"no capture first, no check, not quiet", settings_of("KQRvKN", 2, no_capture), "",
         "check quietMove", true},
        {"promotion without seventh-rank pawns", settings_of("KPvK", 2, {}, 1), "promotion", "",
         true},
        {"promotion without a pawn", settings_of("KQvKP", 2), "underPromotion", "", true},
        {"capture of a bare king's men", settings_of("KQvK", 2), "capture", "", true},
        {"double check, pure, in one", settings_of("KQRvKN", 1), "doubleCheck pureMate", "", true},
        // What too few men cannot do.
        {"smothered with two black men", settings_of("KQvKNP", 2), "smotheredMate", "", true},
        {"back rank with one black man", settings_of("KRvKP", 2), "backRankMate", "", true},
        {"double check by one white man", settings_of("KQvKRR", 2), "doubleCheck", "", true},
        {"sacrifice of White's one man", settings_of("KQvKP", 3), "sacrifice", "", true},
        {"wanted and refused", settings_of("KQvK", 2), "dual", "dual", true},
        {"a mate in 4 at depth 5", settings_of("KQvK", 5), "mateIn4", "", true},
        {"not a mate in 5 at depth 5", settings_of("KQvK", 5), "", "mateIn5", true},
        {"a mate in 5 at depth 4", settings_of("KQvKP", 4), "mateIn5", "", true},
        // What White's men can never do: the men a mate needs, or a pawn to promote to one in
        // time (on the seventh rank for the first move, one rank lower for the second).
        {"smothered without a knight", settings_of("KQvKRRN", 2), "smotheredMate", "", true},
        {"smothered without a knight, rooks", settings_of("KRRvKRRN", 3), "smotheredMate", "",
         true},
        {"smothered in one, no pawn on the seventh", settings_of("KQPvKRRN", 1, {}, 1),
         "smotheredMate", "", true},
        {"back rank without rook or queen", settings_of("KBBvKPP", 2), "backRankMate", "", true},
        {"back rank with knights", settings_of("KNNvKRR", 2), "backRankMate", "", true},
        {"discovered without a line piece", settings_of("KNPvKP", 1), "discoveredCheck", "", true},
        {"discovered with a knight in two", settings_of("KNvKP", 2), "discoveredCheck", "", true},
        {"double check with knights", settings_of("KNNvKP", 2), "doubleCheck", "", true},
        {"discovered in two, the pawn too far to promote first", settings_of("KNPvKP", 2, {}, 1),
         "discoveredCheck", "", true},
        // Set play, economy and the classes.
        {"set play in one", settings_of("KQRvKN", 1), "setPlay", "", true},
        {"a changed mate in one, through set play", settings_of("KQRvKN", 1), "changedMate", "",
         true},
        {"a changed mate without set play", settings_of("KQRvKN", 2), "changedMate", "setPlay",
         true},
        {"a complete block with an added mate", settings_of("KQRvKN", 2), "completeBlock addedMate",
         "", true},
        {"an ideal mate that is not pure", settings_of("KQRvKN", 2), "idealMate", "pureMate", true},
        {"one White man is always needed", settings_of("KQvKPP", 2), "", "economical", true},
        {"a miniature of 8 men", settings_of("KQRBvKPPP", 2), "miniature", "", true},
        {"a meredith of 7 men", settings_of("KQRvKPPP", 2), "meredith", "", true},
        {"a meredith of 13 men", settings_of("KQRRNNPPvKNPPP", 2), "meredith", "", true},
        {"7 men that are no miniature", settings_of("KQRvKPPP", 2), "", "miniature", true},
        {"12 men that are no meredith", settings_of("KQRRNNvKNPPP", 2), "", "meredith", true},
        // Allowed.
        {"threat without check", settings_of("KQvK", 2), "threat", "check", false},
        {"no check first, not quiet: a capture", settings_of("KQRvKN", 2, no_check), "",
         "quietMove", false},
        {"en passant refused", settings_of("KPvKP", 2), "", "enPassant", false},
        {"double check and pure in two", settings_of("KQRvKN", 2), "doubleCheck pureMate", "",
         false},
        {"underpromotion with pawns", settings_of("KPvK", 1), "underPromotion", "", false},
        {"a checking mate in one", settings_of("KQvK", 1), "check", "quietMove", false},
        {"capture with black men", settings_of("KQvKN", 2, one), "capture uniqueKey", "", false},
        {"smothered with three black men", settings_of("KNvKRPP", 2), "smotheredMate", "", false},
        {"back rank with two black men", settings_of("KRvKPP", 1), "backRankMate", "", false},
        {"double check by two white men", settings_of("KRBvK", 2), "doubleCheck", "", false},
        {"sacrifice with two white men", settings_of("KQRvK", 2), "sacrifice", "", false},
        {"a mate in 4 at depth 4", settings_of("KQvKP", 4), "mateIn4", "mateIn5", false},
        {"a quiet mate in 5, no check", settings_of("KQvK", 5), "mateIn5 quietMove", "check",
         false},
        {"smothered by a pawn promoting to a knight", settings_of("KQPvKRRN", 1), "smotheredMate",
         "", false},
        {"smothered, the pawn two moves from promoting", settings_of("KQPvKRRN", 2, {}, 1),
         "smotheredMate", "", false},
        {"back rank by a promoted pawn", settings_of("KBPvKPP", 1), "backRankMate", "", false},
        {"discovered by a queen promoted first", settings_of("KNPvKP", 2), "discoveredCheck", "",
         false},
        {"discovered, the pawn promoting on the second move", settings_of("KNPvKP", 3, {}, 1),
         "discoveredCheck", "", false},
        {"double check with a bishop", settings_of("KNBvKP", 2), "doubleCheck", "", false},
        {"a changed mate in two, from a complete block", settings_of("KQRvKN", 2),
         "changedMate completeBlock missingMate", "", false},
        {"an economical ideal mate in three", settings_of("KQRvKN", 3), "economical idealMate", "",
         false},
        {"not economical with two White men", settings_of("KQRvK", 2), "", "economical", false},
        {"a miniature of 7 men", settings_of("KQRvKPPP", 2), "miniature", "meredith", false},
        {"a meredith of 8 men", settings_of("KQRBvKPPP", 2), "meredith", "miniature", false},
    };
    for (const ReachRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string why =
            themes_out_of_reach(row.settings, words(row.all_of), words(row.none_of));
        EXPECT_EQ(!why.empty(), row.refused) << why;
    }
}

namespace {

// Up to wanted problems that a run with these settings accepts, from a fixed seed.
std::vector<std::string> accepted_boards(const RunSettings& s, int wanted, std::uint32_t seed) {
    std::uint32_t random_state = seed;
    std::vector<std::string> boards;
    const int plies = 2 * s.depth - 1;
    for (int tries = 0; tries < 300000 && static_cast<int>(boards.size()) < wanted; ++tries) {
        Position p;
        random_position(p, s.counts, s.no_seventh_rank_pawns, random_state);
        SearchContext context;
        context.filters = s.filters;
        if (test_exact_mate(p, plies, context).verdict == MateVerdict::exact)
            boards.push_back(write_fen(p));
    }
    return boards;
}

}  // namespace

// The rules hold on real problems: for problems that runs of several settings accept, the
// problem's exact themes (all of its own, none of the others) are never refused, so no rule
// and nothing followed from the rules contradicts a problem that exists.
TEST(ThemeReach, NoProblemContradictsTheRules) {
    const KeyMoveFilters no_check{1, 0, 0}, no_capture{0, 1, 0}, one{0, 0, 1};
    const struct {
        RunSettings settings;
        int wanted;
    } runs[] = {
        {settings_of("KQRRNNPPvKNPP", 1), 200},
        {settings_of("KRBNvKPP", 1, one), 100},
        {settings_of("KQNNPPvKRPP", 2), 100},
        {settings_of("KQRPvKBP", 2, no_check), 60},
        {settings_of("KQRvKN", 2, no_capture), 60},
        {settings_of("KQNPPvKRP", 2, {}, 1), 60},
        {settings_of("KRRPPvKP", 3), 20},
        {settings_of("KQvKP", 4), 4},
        // Crowded Black kings, for smothered and back-rank mates.
        {settings_of("KQNNvKRRNNBBPPPPPPPP", 1), 100},
        {settings_of("KRNNvKRRBBPPPPPP", 2), 40},
        // White's knights and line pieces only from pawns, or none at all.
        {settings_of("KNPPPvKRNPP", 2), 60},
        {settings_of("KBPPvKNPPP", 2, {}, 1), 40},
        {settings_of("KNNPvKRRNP", 1), 100},
    };
    const std::vector<std::string>& names = theme_names();
    int rule_checks = 0;
    for (const auto& run : runs) {
        for (const std::string& board : accepted_boards(run.settings, run.wanted, 11)) {
            SCOPED_TRACE(board);
            Position p;
            std::string error;
            ASSERT_TRUE(read_fen(board, p, error)) << error;
            const ProblemAnalysis a = analyse_problem(p, run.settings.depth, false);
            std::vector<std::string> others;
            for (const std::string& name : names)
                if (std::find(a.themes.begin(), a.themes.end(), name) == a.themes.end())
                    others.push_back(name);
            EXPECT_EQ(themes_out_of_reach(run.settings, a.themes, others), "");
            ++rule_checks;
        }
    }
    EXPECT_GT(rule_checks, 150);
}
