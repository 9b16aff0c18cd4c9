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
#include "tests/support/board.h"
#include "tests/support/brute_force.h"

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
