#include "core/checkmate.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/position.h"
#include "notation/fen.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"

namespace {

struct MateCase {
    const char* name;
    const char* placement;
    Side side;
    const char* ep;
    bool mated;
};

TEST(IsCheckmated, NamedPositions) {
    const MateCase cases[] = {
        // h8 is attacked through the emptied g8 once the king stands on it.
        {"back rank", "4R1k1/5ppp/8/8/8/8/8/K7", black, "-", true},
        {"back rank, bishop blocks on f8", "4R1k1/5ppp/3b4/8/8/8/8/K7", black, "-", false},
        {"knight check, king steps to g8", "7k/5Npp/8/8/8/8/8/K7", black, "-", false},
        {"smothered, blocks tried and failing", "6rk/5Npp/8/8/8/8/8/K7", black, "-", true},
        {"pinned interposer", "R6k/6pn/8/8/8/8/8/K6R", black, "-", true},
        {"interposer free without the h1 rook", "R6k/6pn/8/8/8/8/8/K7", black, "-", false},
        {"en passant is the only reply", "8/8/p7/Pp6/KN6/PP6/8/7k", white, "b6", false},
        {"no en passant square", "8/8/p7/Pp6/KN6/PP6/8/7k", white, "-", true},
        {"king takes the undefended queen", "7k/6Q1/8/8/8/8/8/K7", black, "-", false},
        {"queen defended by a knight", "7k/6Q1/8/5N2/8/8/8/K7", black, "-", true},
        // Rook e1 and knight f2 both check: taking either one leaves the other.
        {"double check, no king step", "1k6/8/8/8/3B4/8/5nPP/R3r2K", white, "-", true},
        {"double check, king steps to g2", "1k6/8/8/8/3B4/8/5n1P/R3r2K", white, "-", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.placement);
        Position p = board_position(c.placement, c.side, c.ep);
        const Position before = p;
        EXPECT_EQ(is_checkmated(p), c.mated);
        EXPECT_EQ(position_difference(p, before), "");
    }
}

// Not in check there is no mate, whatever the king's men leave it; the candidate replies are
// a question of their own, and quiet moves off the king's lines are never tried.
TEST(NoReplyAmongCandidates, SideNotInCheck) {
    Position p = board_position("6bk/p5pp/7n/8/8/8/8/K7", black, "-");
    const Position before = p;
    EXPECT_FALSE(is_checkmated(p));
    EXPECT_TRUE(no_reply_among_candidates(p, 0));
    EXPECT_TRUE(no_reply_among_candidates(p, knight));
    EXPECT_EQ(position_difference(p, before), "");
    // The rook's steps onto the eighth rank and the h-file are tried unless a knight is named.
    Position rook = board_position("6bk/6pp/8/8/8/8/1r6/K7", black, "-");
    EXPECT_TRUE(no_reply_among_candidates(rook, knight));
    EXPECT_FALSE(no_reply_among_candidates(rook, 0));
}

// has_mating_move plays only the moves its screens let through (checks that take every
// flight, and that the king cannot simply take); it must find a mate exactly when playing every
// legal move does. Castling and en passant, which move a second man, by name; then random
// placements of dense material, both sides to move, with many mates among them.
TEST(HasMatingMove, AgreesWithPlayingEveryMove) {
    const struct {
        const char* fen;
        bool mates;
    } named[] = {
        {"8/8/4B3/4Q3/8/5k2/8/4K2R w K -", true},  // O-O, the rook checks from f1
        {"8/8/4B3/4Q3/8/5k2/8/4K2R w - -", false},
        {"8/8/8/2k5/3pP3/2P5/1P1K4/8 b - e3", false},
        {"k7/8/1K6/8/8/8/8/7R w - -", true},     // Rh8, the flight a7 covered by the king
        {"6rk/5Npp/8/8/8/8/8/K7 b - -", false},  // Black to move, no mate
        // e8=Q or e8=B, the only slider, takes the flight b5 along the whole diagonal.
        {"8/4P3/8/8/kP6/2K5/1P6/8 w - -", true},
        {"5rk1/5ppp/8/8/8/8/5PPP/R5K1 w - -", false},
        // A checker next to the king: defended through the square it left (Rb8 with Rb1
        // behind), by a pawn, or by nothing, when the king takes it.
        {"k7/p7/8/8/8/8/1R6/1R4K1 w - -", true},
        {"k7/p1P5/8/8/8/8/1R6/6K1 w - -", true},
        {"k7/p7/8/8/8/8/1R6/6K1 w - -", false},
        {"6rk/6pp/8/8/8/8/8/4K2R w K -", false},  // O-O, no check, the king boxed in
    };
    for (const auto& row : named) {
        SCOPED_TRACE(row.fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        EXPECT_EQ(brute_force::forces_mate_within(p, 1), row.mates);
        EXPECT_EQ(has_mating_move(p), row.mates);
        EXPECT_EQ(position_difference(p, before), "");
    }

    std::mt19937 random(2026);
    const int men[] = {5, 2, 2, 4, 3, 1, 1, 1, -2, -3, -4, -1, -1, -5};
    int positions = 0, mates = 0;
    while (positions < 12000) {
        int board[64] = {};
        board[random() % 64] = king;
        for (int code : {-king, men[random() % 14], men[random() % 14], men[random() % 14],
                         men[random() % 14], men[random() % 14], men[random() % 14]}) {
            const int s = static_cast<int>(random() % 64);
            if (board[s] == 0 && !((code == pawn || code == -pawn) && (s < 8 || s >= 56)))
                board[s] = code;
        }
        Position p;
        p.white_king = p.black_king = no_square;
        setup_position(p, board);
        if (p.black_king == no_square) continue;
        p.side_to_move = random() % 2 ? black : white;
        if (king_attacked(p, p.side_to_move == white ? black : white)) continue;
        ++positions;
        const bool mate = brute_force::forces_mate_within(p, 1);
        mates += mate;
        ASSERT_EQ(has_mating_move(p), mate) << write_fen(p);
    }
    EXPECT_GT(mates, 250);
}

// Without castling rights the mover's men are screened by their rays before any lookup, and
// the flights each candidate leaves are found before it is played; sparse material without
// attacking pawns, the generator's usual kind, has only men to screen, and mates are many.
TEST(HasMatingMove, AgreesWithPlayingEveryMoveWithoutAttackingPawns) {
    const std::vector<int> materials[] = {
        {rook, rook, -knight},
        {queen, rook, -knight},
        {queen, bishop, knight, -rook, -pawn, -pawn},
        {rook, bishop, bishop, knight, -knight, -pawn},
        {queen, queen, -bishop, -knight, -pawn},
        {rook, knight, knight, -bishop},
    };
    std::mt19937 random(7);
    for (const auto& material : materials) {
        int positions = 0, mates = 0;
        while (positions < 4000) {
            int board[64] = {};
            board[random() % 64] = king;
            for (int code : material) {
                const int s = static_cast<int>(random() % 64);
                if (board[s] == 0 && !(code == -pawn && (s < 8 || s >= 56))) board[s] = code;
            }
            // The defending king on the edge, where mates are many.
            const int edge = static_cast<int>(random() % 28);
            const int s = edge < 8    ? edge
                          : edge < 16 ? edge + 48
                                      : (edge - 16) / 2 * 8 + 8 + edge % 2 * 7;
            if (board[s] != 0) continue;
            board[s] = -king;
            Position p;
            setup_position(p, board);
            p.side_to_move = white;
            if (king_attacked(p, black)) continue;
            ++positions;
            const bool mate = brute_force::forces_mate_within(p, 1);
            mates += mate;
            const Position before = p;
            ASSERT_EQ(has_mating_move(p), mate) << write_fen(p);
            ASSERT_EQ(position_difference(p, before), "");
        }
        EXPECT_GT(mates, 50) << material.size();
    }
}

}  // namespace
