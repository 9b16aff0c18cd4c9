#include "problem/directmate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/movegen.h"
#include "generate/material.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/exact_mate.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"
#include "tests/support/build.h"

namespace {

struct ProblemRow {
    const char* name;
    const char* fen;
    int n;
    int shortest;      // 0: no mate within n
    const char* keys;  // every key, in generation order
};

// Published problems (castling-free) with their keys, each proved again here, plus small
// positions for the rules around them.
const ProblemRow problem_rows[] = {
    {"Morphy, mate in 2: 1.Ra6", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, 2, "a1a6"},
    {"Morphy's problem with colours reversed, Black to move", "r7/8/8/8/8/1p6/PP6/KBk5 b - -", 2, 2,
     "a8a3"},
    {"Healey, Bristol 1861, mate in 3: 1.Rh1",
     "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", 3, 3, "d1h1"},
    {"Loyd, Chess Monthly 1860, mate in 3: 1.Ne6", "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -", 3, 3,
     "d4e6"},
    {"Bull, 1923, mate in 3: 1.Qa3", "7n/1p2N1K1/n2Qp3/6N1/2k3p1/8/8/1R6 w - -", 3, 3, "d6a3"},
    {"Rutberg, mate in 3: 1.Rf6", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3, 3, "d6f6"},
    {"Williams, 1904, mate in 3: 1.Kb2", "k7/P6Q/8/8/8/8/p6p/K6R w - -", 3, 3, "a1b2"},
    {"Kiwipete without castling: no mate in 3",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -", 3, 0, ""},
    {"two mates in one are two keys", "7k/8/6K1/8/8/8/8/RR6 w - -", 1, 1, "a1a8 b1b8"},
    {"a mate in one is also a mate within two, and so are slower keys",
     "7k/8/6K1/8/8/8/8/RR6 w - -", 2, 1,
     "g6f7 a1a8 a1a7 a1a6 a1a5 a1a4 a1a3 a1a2 b1b8 b1b7 b1b6 b1b5 b1b4 b1b3 b1b2 b1c1 b1d1 "
     "b1e1 b1f1 b1g1 b1h1"},
    // Qb6 leaves Black no move at all, which must not count as mate.
    {"stalemate is no mate", "k7/8/8/5K2/2Q5/8/8/8 w - -", 2, 0, ""},
    {"the rook of a castling mates", "8/8/4B3/4Q3/8/5k2/8/4K2R w K -", 1, 1, "e1g1"},
    {"without the right the same rook does not", "8/8/4B3/4Q3/8/5k2/8/4K2R w - -", 1, 0, ""},
    {"castling long mates, with a pawn on the board", "8/8/8/4Q3/8/1P1k4/8/R3K3 w Q -", 1, 1,
     "e1c1"},
};

}  // namespace

TEST(Directmate, KnownProblems) {
    for (const ProblemRow& row : problem_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        const DirectmateResult r = solve_directmate(p, row.n);
        EXPECT_EQ(r.shortest, row.shortest);
        EXPECT_EQ(move_list_text(r.keys), row.keys);
        EXPECT_EQ(mates_within(p, row.n), row.shortest != 0);
        EXPECT_TRUE(p == before);
    }
}

namespace {

struct MoremoverRow {
    const char* fen;
    int n;
    int shortest;      // 0: no mate within n
    const char* keys;  // every key, in generation order, in the system's notation
};

// Mates in 4 and 5, every key as Popeye 4.104 finds it for the same stipulation (#4, #5; Black
// to move as halfduplex; the en-passant square and the castling right said as Popeye takes
// them): problems the generator made of light and heavy material, two of them with the colours
// swapped, keys that castle and that take en passant, shorter mates asked at depth 4 and 5,
// and a king and rook that cannot mate in 5.
const MoremoverRow moremover_rows[] = {
    {"r4R2/8/7K/8/1Q6/3k4/8/8 w - -", 4, 4, "Rxa8"},
    {"8/8/8/7K/5R1R/8/7n/7k w - -", 4, 4, "Rf2"},
    {"k7/7K/8/4P1N1/2Q5/4p3/8/2b5 w - -", 4, 4, "Qa6+ Qc6+"},
    {"1K6/5p2/3N4/2p5/8/8/5R2/4B1k1 w - -", 4, 4, "Nxf7 Nf5 Nc4 Ne4"},
    {"2n5/8/8/R7/5k2/7K/6R1/8 w - -", 4, 4, "Rg4+"},
    {"k7/8/8/5Q2/r7/1K6/1p6/3B4 w - -", 4, 4, "Qc8+"},
    {"5k2/K7/4Q3/8/3p4/8/6P1/5N1b w - -", 4, 4, "Ng3"},
    {"8/8/8/1Q4K1/8/4p3/8/6k1 w - -", 4, 4, "Qe2"},
    {"5n2/8/8/8/R1R5/K5k1/8/8 w - -", 4, 4, "Kb2"},
    {"k4K2/8/2R5/3N4/7p/6p1/4B3/8 w - -", 4, 4, "Ba6"},
    {"1k6/8/4B3/p1Rp4/N7/2K5/8/8 w - -", 4, 4, "Bxd5"},
    {"1N6/8/3K4/7b/5p2/8/1P3Q2/7k w - -", 4, 4, "Ke5"},
    {"8/8/2Q5/2B5/4r3/2K5/4p3/7k w - -", 4, 4, "Qxe4+"},
    {"8/5p2/8/8/2K5/3Q1r2/B7/6k1 w - -", 4, 4, "Qxf3"},
    {"8/8/3K4/1q6/8/7k/8/R4r2 b - -", 4, 4, "Rxa1"},
    {"2B5/8/4P3/2q5/4p1n1/8/7k/K7 b - -", 4, 4, "Qa3+ Qc3+"},
    {"8/8/6K1/k2pP3/4B3/8/8/1R1N4 w - d6", 4, 4, "exd6 e6"},
    {"8/8/6K1/3pP3/6NB/8/7R/k7 w - d6", 4, 4, "exd6"},
    {"8/8/7k/8/6B1/4p3/1Q5P/4K2R w K -", 4, 3,
     "h4 Ke2 O-O Rf1 Rg1 Bd7 Be6 Bf5 Bh5 Be2 Qh8+ Qf6+ Qe5 Qd4"},
    {"8/1p6/8/4k3/8/3Q2p1/6B1/4K2R w K -", 4, 3,
     "Kd2 Ke2 O-O Rh7 Rh6 Rh5+ Rh4 Rf1 Qd8 Qd7 Qb5+ Qd5+ Qe4+ Qe3+"},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 4, 2, "Ra6"},
    {"8/8/8/8/4K1k1/8/2Q5/8 w - -", 4, 3, "Qc7 Qc5 Qc3 Qg2+ Qc1"},
    {"8/4K3/8/6p1/8/8/6Q1/4k3 w - -", 5, 5, "Kd6 Ke6 Kf6"},
    {"k7/3p4/8/1r6/8/8/1Q1K4/5N2 w - -", 5, 5, "Qxb5"},
    {"8/4B3/8/8/4K3/1n1R4/8/k7 w - -", 5, 5, "Rxb3"},
    {"8/K7/1p6/8/6p1/8/6Q1/2k5 w - -", 5, 5, "Kxb6"},
    {"8/8/p7/k7/8/5K2/2Q5/8 w - -", 5, 5, "Qb1"},
    {"8/8/8/4n1B1/5K2/8/5R2/3k4 w - -", 5, 5, "Kxe5"},
    {"Q7/8/8/7k/8/8/2K5/8 w - -", 5, 5, "Qg8"},
    {"8/2Q1K3/p7/8/8/8/8/k7 w - -", 5, 5, "Qc2"},
    {"4K3/6q1/8/8/6P1/8/4k3/8 b - -", 5, 5, "Kd3 Ke3 Kf3"},
    {"8/8/8/4k3/8/8/8/R3K3 w - -", 5, 0, ""},
    {"8/8/8/8/4K1k1/8/2Q5/8 w - -", 5, 3,
     "Qc8+ Qc7 Qc6 Qc5 Qa4 Qc4 Qb3 Qc3 Qd3 Qa2 Qb2 Qd2 Qe2+ Qf2 Qg2+ Qh2 Qb1 Qc1 Qd1+"},
};

}  // namespace

// The keys under both rules: the composers' (mate within n) and, White to move, the
// generator's (mate in exactly n, accepted with the same keys and no mate in n - 1). With the
// colours swapped the defender's replies come in another order, which the generator's rule
// depends on: the first of the two swapped problems is short for it.
TEST(Directmate, MoremoversAsPopeyeSolvesThem) {
    for (const MoremoverRow& row : moremover_rows) {
        SCOPED_TRACE(std::string(row.fen) + " n = " + std::to_string(row.n));
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        const DirectmateResult r = solve_directmate(p, row.n);
        EXPECT_EQ(r.shortest, row.shortest);
        EXPECT_EQ(moves_text(p, r.keys, write_system_move), row.keys);
        EXPECT_TRUE(p == before);
        // The generator's full-width search of a mate in 5 takes most of a second under the
        // sanitizers: there only the composers' rule is checked at depth 5.
        if (p.side_to_move == black || (row.n == 5 && !optimised_build)) continue;
        SearchContext context;
        const MateSearchResult exact = test_exact_mate(p, 2 * row.n - 1, context);
        EXPECT_EQ(exact.verdict, row.shortest == row.n ? MateVerdict::exact
                                 : row.shortest == 0   ? MateVerdict::none
                                                       : MateVerdict::shorter);
        if (row.shortest == row.n) {
            EXPECT_EQ(context.solution_text, row.keys);
            EXPECT_FALSE(mates_within(p, row.n - 1));
        }
    }
}

// What the generator accepts at depth 4 is a mate in exactly that many moves under the
// composers' rule too: no mate in one move fewer, and the same keys in the same order.
TEST(Directmate, GeneratedMoremoversHaveNoShorterMate) {
    const struct {
        const char* signature;
        int n;
        int candidates;
    } runs[] = {{"KQvKP", 4, 700}};
    std::uint32_t random_state = 26;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.signature);
        const PieceCounts counts = material(run.signature);
        int accepted = 0;
        // Two problems are enough under the sanitizers.
        for (int i = 0; i < run.candidates && (optimised_build || accepted < 2); ++i) {
            Position p;
            random_position(p, counts, false, random_state);
            SearchContext context;
            if (test_exact_mate(p, 2 * run.n - 1, context).verdict != MateVerdict::exact) continue;
            SCOPED_TRACE(write_fen_fields(p));
            ++accepted;
            EXPECT_FALSE(mates_within(p, run.n - 1));
            const DirectmateResult r = solve_directmate(p, run.n);
            EXPECT_EQ(r.shortest, run.n);
            EXPECT_EQ(moves_text(p, r.keys, write_system_move), context.solution_text);
        }
        EXPECT_GE(accepted, 2);
    }
}

// The table, killers and move ordering must not change a single answer: random positions of
// several materials, either side to move, against the plain definition.
TEST(Directmate, AgreesWithPlainSearch) {
    const struct {
        const char* signature;
        int n;
        int positions;
    } materials[] = {
        {"KQvK", 3, 200},
        {"KRRvKNP", 2, 300},
        {"KQRBPvKRBNPP", 2, 150},
        // Many lines through the king, and pawns that may promote: discovered checks.
        {"KQRRBBPPPPvKNN", 2, 150},
    };
    std::uint32_t random_state = 2024;
    for (const auto& row : materials) {
        SCOPED_TRACE(row.signature);
        const PieceCounts counts = material(row.signature);
        int with_mate = 0;
        for (int i = 0; i < row.positions; ++i) {
            Position p;
            random_position(p, counts, 0, random_state);
            if (i % 2) p.side_to_move = black;
            // Black to move is only a position when White is not in check.
            if (king_attacked(p, 1 - p.side_to_move)) continue;
            SCOPED_TRACE(write_fen_fields(p));
            int shortest = 0;
            for (int k = 1; k <= row.n && shortest == 0; ++k)
                if (brute_force::forces_mate_within(p, k)) shortest = k;
            std::vector<Move> keys;
            if (shortest) keys = brute_force::keys_within(p, row.n);
            const DirectmateResult r = solve_directmate(p, row.n);
            ASSERT_EQ(r.shortest, shortest);
            ASSERT_EQ(move_list_text(r.keys), move_list_text(keys));
            with_mate += shortest != 0;
        }
        // The comparison means little unless some positions do have a mate.
        EXPECT_GE(with_mate, 10);
    }
}

// With castling rights: random men around kings and rooks on their starting squares, every
// right granted, against the plain definition.
TEST(Directmate, AgreesWithPlainSearchWithCastling) {
    std::uint32_t random_state = 2025;
    // With pawns and without: the solver finds the last move's checks two ways.
    const PieceCounts materials[] = {material("KQNPvKBP"), material("KQBvKN")};
    int with_mate = 0, compared = 0;
    for (int i = 0; i < 600; ++i) {
        Position random;
        random_position(random, materials[i % 3 == 2], 0, random_state);
        int board[64] = {};
        for (int s = 0; s < 64; ++s)
            if (std::abs(random.board[s]) != king && (s & 7) != 0 && (s & 7) != 7 && s != 4 &&
                s != 60)
                board[s] = random.board[s];
        board[60] = king, board[56] = board[63] = rook;
        board[4] = -king, board[0] = board[7] = -rook;
        Position p;
        setup_position(p, board);
        p.castling_rights = 15;
        p.side_to_move = i % 4 < 2 ? white : black;
        if (king_attacked(p, 1 - p.side_to_move)) continue;
        SCOPED_TRACE(write_fen_fields(p));
        ASSERT_EQ(consistency_fault(p), "");
        int shortest = 0;
        for (int k = 1; k <= 2 && shortest == 0; ++k)
            if (brute_force::forces_mate_within(p, k)) shortest = k;
        std::vector<Move> keys;
        if (shortest) keys = brute_force::keys_within(p, 2);
        const DirectmateResult r = solve_directmate(p, 2);
        ASSERT_EQ(r.shortest, shortest);
        ASSERT_EQ(move_list_text(r.keys), move_list_text(keys));
        with_mate += shortest != 0;
        ++compared;
    }
    EXPECT_GE(compared, 300);
    EXPECT_GE(with_mate, 10);
}
