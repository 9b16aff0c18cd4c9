#include "generate/random_position.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/random.h"
#include "generate/material.h"
#include "notation/fen.h"

namespace {

constexpr PieceCounts kq_v_k = default_piece_counts;
const PieceCounts k_v_kr = material("KvKR");
const PieceCounts one_of_each = material("KQRNBPvKQRNBP");
const PieceCounts eight_pawns_each = material("KPPPPPPPPvKPPPPPPPP");
const PieceCounts dialog_maximum = material("KQQRRNNBBPPPPPPPPvKQQRRNNBBPPPPPPPP");

TEST(RandomPosition, GeneratorDraws) {
    // The first draws of this generator from state 1, as published for it.
    std::uint32_t random_state = 1;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int draw : expected) EXPECT_EQ(next_random(random_state), draw);
}

TEST(RandomPosition, PlacementSquareBounds) {
    struct Row {
        int code;
        bool no_seventh_rank_pawns;
        int r;
        int square;
    };
    const Row rows[] = {
        {-6, 0, 0, 0},      {5, 0, 511, 0},  {5, 0, 512, 1},     {2, 1, 32767, 63},
        {-3, 1, 16384, 32}, {1, 0, 0, 8},    {1, 0, 682, 8},     {1, 0, 683, 9},
        {1, 0, 32767, 55},  {-1, 0, 0, 8},   {-1, 0, 683, 9},    {-1, 0, 32767, 55},
        {1, 1, 0, 16},      {1, 1, 819, 16}, {1, 1, 820, 17},    {1, 1, 32767, 55},
        {-1, 1, 0, 8},      {-1, 1, 820, 9}, {-1, 1, 32767, 47},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "code " << row.code << " option "
                                        << row.no_seventh_rank_pawns << " r " << row.r);
        EXPECT_EQ(placement_square(row.code, row.r, row.no_seventh_rank_pawns), row.square);
    }
}

// Every square of a rule's range gets one of two neighbouring shares of the 32768 draws.
TEST(RandomPosition, PlacementSquareShares) {
    struct Rule {
        int code;
        bool no_seventh_rank_pawns;
        int first, last, fewest, most;
    };
    const Rule rules[] = {
        {4, 0, 0, 63, 512, 512},  {1, 0, 8, 55, 682, 683},  {-1, 0, 8, 55, 682, 683},
        {1, 1, 16, 55, 819, 820}, {-1, 1, 8, 47, 819, 820},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(testing::Message()
                     << "code " << rule.code << " option " << rule.no_seventh_rank_pawns);
        int share[64] = {};
        for (int r = 0; r < 32768; ++r)
            ++share[placement_square(rule.code, r, rule.no_seventh_rank_pawns)];
        for (int s = 0; s < 64; ++s) {
            if (s < rule.first || s > rule.last) {
                EXPECT_EQ(share[s], 0) << square_name(s);
            } else {
                EXPECT_GE(share[s], rule.fewest) << square_name(s);
                EXPECT_LE(share[s], rule.most) << square_name(s);
            }
        }
    }
}

// Each row was worked out from the draws of its seed (GeneratorDraws gives the first ten of
// seed 1), with the squares r >> 9 and the pawn rule, and the king attacks checked by eye.
TEST(RandomPosition, FixedSeedPlacements) {
    struct Row {
        const char* name;
        std::uint32_t seed;
        PieceCounts counts;
        const char* fen;
        int next_draw;  // the draw after the last one used
    };
    const Row rows[] = {
        // a8/e4/e7: the queen attacks a8; d2/f4/g5: f4 attacks d2; g6/b1/e2: b1 attacks g6;
        // h3/d7/g2: the kings touch; f3/a4/d6 stands. 15 draws.
        {"restarts for a checked black king and for touching kings", 1, kq_v_k,
         "8/8/3K4/8/Q7/5k2/8/8 w - -", 491},
        // Black king a8, queen draw 400 is a8 again and is redrawn: c4; white king c1.
        {"a draw on a taken square is redrawn", 42, kq_v_k, "k7/8/8/8/2Q5/8/8/2K5 w - -", 16083},
        // a8/e4/e7: the rook on e4 checks the white king; d2/f4/g5 stands.
        {"restart for a checked white king", 1, k_v_kr, "8/8/8/6K1/5r2/8/3k4/8 w - -", 11478},
        // One draw each, black king first and white king last: k a8, q g7, b c6, n b6, r f7,
        // p c3, P b4, R f3, N f2, B h6, Q c7, K h2; neither king is attacked.
        {"placement order from the black king to the white king", 3, one_of_each,
         "k7/2Q2rq1/1nb4B/8/1P6/2p2R2/5N1K/8 w - -", 2023},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint32_t random_state = row.seed;
        Position position;
        random_position(position, row.counts, 0, random_state);
        EXPECT_EQ(write_fen(position), row.fen);
        EXPECT_EQ(position.side_to_move, white);
        EXPECT_EQ(position.ep_square, no_square);
        EXPECT_EQ(next_random(random_state), row.next_draw);
    }
}

TEST(RandomPosition, PawnRanksAndFreePieces) {
    std::uint32_t random_state = 77;
    for (int option = 0; option <= 1; ++option) {
        SCOPED_TRACE(testing::Message() << "option " << option);
        Bitboard white_seen = 0, black_seen = 0;
        for (int i = 0; i < 3000; ++i) {
            Position position;
            random_position(position, eight_pawns_each, option, random_state);
            ASSERT_EQ(std::popcount(position.white_pawns), 8);
            ASSERT_EQ(std::popcount(position.black_pawns), 8);
            white_seen |= position.white_pawns;
            black_seen |= position.black_pawns;
        }
        // Ranks 7 to 2 without the option; ranks 6 to 2 (White) and 7 to 3 (Black) with it.
        const Bitboard rows_1_to_6 = 0x00ffffffffffff00ull;
        EXPECT_EQ(white_seen, option ? rows_1_to_6 & ~0xff00ull : rows_1_to_6);
        EXPECT_EQ(black_seen, option ? rows_1_to_6 & ~0x00ff000000000000ull : rows_1_to_6);
    }
    Bitboard queen_seen = 0, king_seen = 0;
    for (int i = 0; i < 3000; ++i) {
        Position position;
        random_position(position, dialog_maximum, 1, random_state);
        ASSERT_FALSE(king_attacked(position, white) || king_attacked(position, black));
        queen_seen |= position.white_queens | position.black_queens;
        king_seen |= Bitboard{1} << position.white_king | Bitboard{1} << position.black_king;
    }
    EXPECT_EQ(queen_seen, ~Bitboard{0});
    EXPECT_EQ(king_seen, ~Bitboard{0});
}

// The candidate is loaded from the men placed, not through setup_position: it must come out
// the same, every field set, whatever the record held before.
TEST(RandomPosition, LoadsWhatSetupPositionLoads) {
    std::uint32_t random_state = 5;
    for (const PieceCounts& counts : {kq_v_k, one_of_each, dialog_maximum}) {
        for (int i = 0; i < 500; ++i) {
            Position position;
            std::memset(&position, 0xa5, sizeof position);
            random_position(position, counts, 0, random_state);
            int board[64];
            for (int s = 0; s < 64; ++s) board[s] = position.board[s];
            Position loaded{};
            setup_position(loaded, board);
            ASSERT_TRUE(position == loaded) << write_fen(position);
        }
    }
}

TEST(RandomPosition, CheckPieceCounts) {
    EXPECT_EQ(check_piece_counts(default_piece_counts), "");
    EXPECT_EQ(check_piece_counts(dialog_maximum), "");
    struct Row {
        int entry;
        int count;
        const char* named;
    };
    const Row rows[] = {
        {11, 3, "white queens"}, {1, 3, "black queens"},   {8, 3, "white rooks"},
        {3, 3, "black knights"}, {10, 3, "white bishops"}, {5, 9, "black pawns"},
        {7, 9, "white pawns"},   {12, 0, "white kings"},   {0, 2, "black kings"},
        {4, -1, "black rooks"},  {6, 1, "empty"},
    };
    for (const auto& row : rows) {
        PieceCounts counts = default_piece_counts;
        counts[row.entry] = row.count;
        const std::string message = check_piece_counts(counts);
        EXPECT_NE(message.find(row.named), std::string::npos) << row.named << ": " << message;
    }
}

}  // namespace

// Skipping a candidate consumes exactly the draws that placing it does, over materials where
// every kind of attacker on a king decides restarts: pawns both ways, knights, sliders
// blocked and not, and the kings side by side.
TEST(RandomPosition, SkippingDrawsWhatPlacingDraws) {
    const struct {
        const char* material;
        bool no_seventh_rank_pawns;
    } rows[] = {{"KvK", 0},
                {"KQvK", 0},
                {"KRRvKN", 0},
                {"KQQRRvKRRNN", 0},
                {"KBBNNvKQ", 0},
                {"KPPPPPPPPvKPPPPPPPP", 0},
                {"KPPPPPPPPvKPPPPPPPP", 1},
                {"KQRBNPPvKQRBNPP", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.material);
        const PieceCounts counts = material(row.material);
        const CandidateSkipper skipper(counts, row.no_seventh_rank_pawns);
        std::uint32_t placed = 77, skipped = 77, counted = 77;
        Position position;
        for (int i = 0; i < 20000; ++i) {
            random_position(position, counts, row.no_seventh_rank_pawns, placed);
            skip_random_position(counts, row.no_seventh_rank_pawns, skipped);
            ASSERT_EQ(skipped, placed) << "candidate " << i;
            // The draws it counts are as many generator steps.
            std::uint64_t draws = 0;
            const std::uint32_t before = counted;
            skipper.skip(counted, draws);
            std::uint32_t stepped = before;
            for (std::uint64_t d = 0; d < draws; ++d) next_random(stepped);
            ASSERT_EQ(stepped, counted) << "candidate " << i;
        }
    }
}

// Marking in slices writes down exactly what a skip per candidate tells, up to the candidate
// that starts at or past the limit (one that starts below it and ends past it is kept), and
// leaves the walk where that one starts, whatever the slices.
TEST(RandomPosition, MarkingTellsWhatSkippingTells) {
    const struct {
        const char* material;
        bool no_seventh_rank_pawns;
    } rows[] = {{"KvK", 0}, {"KRRvKN", 0}, {"KQQRRvKRRNN", 0}, {"KQRBNPPvKQRBNPP", 1}};
    constexpr std::uint64_t limit = 20000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.material);
        const CandidateSkipper skipper(material(row.material), row.no_seventh_rank_pawns);
        std::vector<std::uint32_t> starts, firsts, placings;
        std::uint32_t state = 12345, placing = 0;
        std::uint64_t draws = 0;
        while (draws < limit) {
            starts.push_back(state);
            firsts.push_back(static_cast<std::uint32_t>(draws));
            skipper.skip(state, draws, placing);
            placings.push_back(placing);
        }
        for (const std::size_t slice : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
            SCOPED_TRACE(slice);
            std::vector<std::uint32_t> s(limit), f(limit), p(limit);
            CandidateSkipper::Marks walk{12345, 0, s.data(), f.data(), p.data(), 0};
            while (walk.draws < limit) {
                const std::size_t before = walk.size;
                skipper.mark(walk, limit, slice);
                ASSERT_LE(walk.size - before, slice);
            }
            ASSERT_EQ(walk.size, starts.size());
            s.resize(walk.size), f.resize(walk.size), p.resize(walk.size);
            EXPECT_EQ(s, starts);
            EXPECT_EQ(f, firsts);
            EXPECT_EQ(p, placings);
            EXPECT_EQ(walk.state, state);
            EXPECT_EQ(walk.draws, draws);
        }
    }
}

// Candidate i of a philox seed depends on the seed and i alone, and follows the placement
// rules: the material asked for, neither king attacked, pawns within their ranks. Pinned by
// a few boards so that any change to how the draws are made is noticed.
TEST(RandomPosition, PhiloxCandidates) {
    const struct {
        std::uint64_t seed;
        long long index;
        PieceCounts counts;
        const char* fen;
    } pinned[] = {
        {1, 0, kq_v_k, "3k3K/8/8/8/8/8/1Q6/8 w - -"},
        {1, 1, kq_v_k, "8/2k5/6Q1/8/6K1/8/8/8 w - -"},
        {2, 0, kq_v_k, "8/7k/8/7K/8/8/6Q1/8 w - -"},
        {18446744073709551615ull, 1099511627776ll, one_of_each,
         "2kn4/3R2N1/K1bq4/1B3P2/6p1/7r/8/7Q w - -"},
    };
    Position position;
    for (const auto& row : pinned) {
        SCOPED_TRACE(row.index);
        philox_position(position, row.counts, 0, row.seed, row.index);
        EXPECT_EQ(write_fen(position), row.fen);
    }
    // In any order, alone or after others.
    philox_position(position, kq_v_k, 0, 1, 1);
    const std::string second = write_fen(position);
    philox_position(position, kq_v_k, 0, 1, 0);
    philox_position(position, kq_v_k, 0, 1, 1);
    EXPECT_EQ(write_fen(position), second);

    for (const int no7 : {0, 1}) {
        for (long long i = 0; i < 3000; ++i) {
            philox_position(position, dialog_maximum, no7, 7, i);
            ASSERT_EQ(king_attacked(position, white), 0) << i;
            ASSERT_EQ(king_attacked(position, black), 0) << i;
            int men[13] = {};
            for (const PieceCode code : position.board) ++men[code + 6];
            for (int code = -king; code <= king; ++code) {
                if (code == 0) continue;
                ASSERT_EQ(men[code + 6], dialog_maximum[code + 6]) << i;
            }
            if (no7) {
                ASSERT_EQ(position.white_pawns & 0xff00ull, 0u) << i;
                ASSERT_EQ(position.black_pawns & 0x00ff000000000000ull, 0u) << i;
            }
        }
    }
}
