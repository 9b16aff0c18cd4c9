#include "problem/exact_mate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generate/material.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "tests/support/brute_force.h"

namespace {

constexpr KeyMoveFilters no_filters{};
constexpr KeyMoveFilters quiet_only{1, 1, 0};
constexpr KeyMoveFilters check_refused{1, 0, 0};
constexpr KeyMoveFilters capture_refused{0, 1, 0};
constexpr KeyMoveFilters single_key{0, 0, 1};
constexpr KeyMoveFilters all_filters{1, 1, 1};

constexpr MateSearchResult refused{MateVerdict::refused, 0};
constexpr MateSearchResult no_mate{MateVerdict::none, 0};
constexpr MateSearchResult exact(int plies) {
    return {MateVerdict::exact, plies};
}
constexpr MateSearchResult shorter(int plies) {
    return {MateVerdict::shorter, plies};
}

struct SearchRow {
    const char* name;
    const char* fen;
    int n;
    KeyMoveFilters filters;
    MateSearchResult result;
    const char* text;  // nullptr when the text of a rejected position is of no interest
};

// The mate-in-one, stalemate and defender-mates rows were built and worked out by hand. The
// other mate-in-two and mate-in-three rows were found by seeded generation; their keys were
// confirmed with the plain mate finder of brute_force.h, and the lines noted beside them
// played out by hand.
const SearchRow search_rows[] = {
    // Rd8# and Qe8# against the a7/b7 pawns; rooks are generated before queens.
    {"N=1 lists every mate in generation order", "k7/pp6/8/8/4Q3/8/8/3R2K1 w - -", 1, no_filters,
     exact(1), "Rd8# Qe8#"},
    {"N=1 every mate checks", "k7/pp6/8/8/4Q3/8/8/3R2K1 w - -", 1, check_refused, refused, nullptr},
    {"N=1 second key refused", "k7/pp6/8/8/4Q3/8/8/3R2K1 w - -", 1, single_key, refused, nullptr},
    {"N=1 one key per promotion piece", "4b2k/3P3p/5K2/8/8/8/8/8 w - -", 1, no_filters, exact(1),
     "dxe8q# dxe8r#"},
    {"N=1 quiet mate, then a capturing one", "2b4k/6pp/8/8/8/8/2Q5/K2R4 w - -", 1, no_filters,
     exact(1), "Rd8# Qxc8#"},
    {"N=1 capturing key refused after a quiet one", "2b4k/6pp/8/8/8/8/2Q5/K2R4 w - -", 1,
     capture_refused, refused, nullptr},
    // Kf8 stalemates; g7+ Kh7 is the only check.
    {"N=1 stalemate is no mate", "7k/5K2/6P1/8/8/8/8/8 w - -", 1, no_filters, no_mate, ""},
    {"N=2 stalemate is no mate", "7k/5K2/6P1/8/8/8/8/8 w - -", 2, no_filters, no_mate, ""},
    {"N=1 White has no legal move", "7k/8/8/8/8/1q6/8/K7 w - -", 1, no_filters, no_mate, ""},
    {"N=2 White has no legal move", "7k/8/8/8/8/1q6/8/K7 w - -", 2, no_filters, no_mate, ""},
    {"N=2 mate in one on the board", "k7/pp6/8/8/4Q3/8/8/3R2K1 w - -", 2, no_filters, shorter(1),
     nullptr},
    // White's king is boxed in by the f2 king and f3 knight; whatever White plays, Black's
    // first reply in its list, b1q, mates.
    {"N=2 defender mates first", "N7/8/8/8/8/5n2/1p3k2/7K w - -", 2, no_filters, shorter(2),
     nullptr},
    // Kg3 leaves the f1 king no square; Qxf3+ and the other checks are no keys.
    {"N=2 quiet key passes every filter", "8/8/8/8/6K1/4Qn2/8/5k2 w - -", 2, all_filters, exact(3),
     "Kg3"},
    {"N=2 five keys", "8/8/8/8/4Q3/5K2/7k/8 w - -", 2, no_filters, exact(3),
     "Qg6 Qg4 Qc2+ Qb1 Qe1"},
    {"N=2 checking key refused after quiet ones", "8/8/8/8/4Q3/5K2/7k/8 w - -", 2, check_refused,
     refused, nullptr},
    {"N=2 second key refused", "8/8/8/8/4Q3/5K2/7k/8 w - -", 2, single_key, refused, "Qg6"},
    // After Kf2 the d5 knight, pinned by the c6 bishop, has no move; after e4, fxe3 e.p. would
    // open the a4 rook's rank to the h4 king. Neither is a reply that escapes.
    {"N=2 a pinned man's moves are no replies", "8/R7/2B5/3n4/8/5K2/8/7k w - -", 2, no_filters,
     exact(3), "Kg3 Kf2"},
    {"N=2 en passant that opens the king's rank is no reply", "8/8/8/3Q4/R4p1k/5K2/4P3/8 w - -", 2,
     no_filters, exact(3),
     "e4 e3 Kxf4 Ra8 Ra7 Ra6 Ra5 Rb4 Rc4 Rd4 Re4 Rxf4+ Ra3 Ra2 Ra1 Qa5 Qb5 Qc5 Qe5"},
    // Qxb4 leaves the a6 king only a7, then Qb7#.
    {"N=2 capturing key", "2K5/8/k7/8/1n4Q1/8/8/8 w - -", 2, no_filters, exact(3), "Qxb4"},
    {"N=2 capturing key refused", "2K5/8/k7/8/1n4Q1/8/8/8 w - -", 2, capture_refused, refused,
     nullptr},
    {"N=2 capturing key, checks allowed", "2K5/8/k7/8/1n4Q1/8/8/8 w - -", 2, check_refused,
     exact(3), "Qxb4"},
    // Qg2+ leaves the king only h4 and h5; mate follows on White's third move.
    {"N=3 checking key", "8/8/8/8/4K1k1/8/2Q5/8 w - -", 3, no_filters, exact(5), "Qg2+"},
    {"N=3 position has no mate in two", "8/8/8/8/4K1k1/8/2Q5/8 w - -", 2, no_filters, no_mate,
     nullptr},
    // Two plies in, White has a mate in two, but a move of White's later in the list lets
    // Black's queen or rook mate first: the search settles on that line, four plies long.
    {"N=3 the defender mates after a mate in two was found", "4N3/8/8/7r/8/7Q/1k1KR1q1/8 w - -", 3,
     no_filters, shorter(4), nullptr},
    {"N=3 checking key refused", "8/8/8/8/4K1k1/8/2Q5/8 w - -", 3, quiet_only, refused, nullptr},
};

struct Outcome {
    MateSearchResult result;
    std::string text;
};

Outcome search(const char* fen, int n, KeyMoveFilters filters) {
    Position position;
    std::string error;
    EXPECT_TRUE(read_fen(fen, position, error)) << error;
    const Position before = position;
    SearchContext context{filters, "stale text from an earlier candidate"};
    const MateSearchResult result = test_exact_mate(position, 2 * n - 1, context);
    EXPECT_TRUE(position == before);
    return {result, context.solution_text};
}

TEST(MateSearch, Positions) {
    for (const auto& row : search_rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = search(row.fen, row.n, row.filters);
        EXPECT_EQ(outcome.result.verdict, row.result.verdict);
        EXPECT_EQ(outcome.result.plies, row.result.plies);
        if (row.text) {
            EXPECT_EQ(outcome.text, row.text);
        }
    }
}

std::string joined_san(Position& position, const std::vector<Move>& moves) {
    std::string text;
    for (Move m : moves) {
        if (!text.empty()) text += ' ';
        text += write_system_move(m, position);
    }
    return text;
}

// 75 quiet and checking moves all mate in two: the text runs past any fixed buffer and must
// come back whole.
TEST(MateSearch, LongKeyTextIsKeptWhole) {
    const char* fen = "6B1/3N4/B7/8/k7/1R2K3/N5Q1/1Q5R w - -";
    const Outcome outcome = search(fen, 2, no_filters);
    ASSERT_EQ(outcome.result.verdict, MateVerdict::exact);
    Position position;
    std::string error;
    ASSERT_TRUE(read_fen(fen, position, error)) << error;
    EXPECT_EQ(outcome.text, joined_san(position, brute_force::keys_within(position, 2)));
    EXPECT_GT(outcome.text.size(), 300u);
}

// Random candidates of mixed material against the plain mate finder. At N = 2 an accepted
// position has no mate in one and its keys are exactly the moves that force mate in two; a
// mate in one is always rejected as short; and a forced mate in two without a mate in one is
// either accepted or rejected as short (when an earlier root move lets Black mate first).
TEST(MateSearch, AgreesWithPlainMateFinder) {
    const PieceCounts materials[] = {
        material("KRBvKN"),
        material("KQPvKP"),
        material("KQQvKQ"),
        // Black's rook and pawns get pinned, block checks and take en passant.
        material("KRBPvKRPP"),
    };
    std::uint32_t random_state = 2024;
    int accepted = 0, short_mates = 0;
    for (const auto& counts : materials) {
        for (int i = 0; i < 400; ++i) {
            Position position;
            random_position(position, counts, 0, random_state);
            const Position before = position;
            SearchContext context;
            const MateSearchResult result = test_exact_mate(position, 3, context);
            ASSERT_TRUE(position == before);
            SCOPED_TRACE(write_fen(position));
            const bool mate_in_one = brute_force::forces_mate_within(position, 1);
            const std::vector<Move> keys = brute_force::keys_within(position, 2);
            const bool short_mate = result.verdict == MateVerdict::shorter;
            if (result.verdict == MateVerdict::exact) {
                ++accepted;
                EXPECT_EQ(result.plies, 3);
                EXPECT_FALSE(mate_in_one);
                EXPECT_EQ(context.solution_text, joined_san(position, keys));
            } else if (mate_in_one) {
                ++short_mates;
                EXPECT_TRUE(short_mate && (result.plies == 1 || result.plies == 2)) << result.plies;
            } else if (!keys.empty()) {
                EXPECT_TRUE(short_mate && result.plies == 2) << result.plies;
            } else {
                EXPECT_TRUE((short_mate && result.plies == 2) ||
                            result.verdict == MateVerdict::none)
                    << result.plies;
            }
        }
    }
    // The sample must exercise both sides of the rule.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(short_mates, 50);
}

}  // namespace
