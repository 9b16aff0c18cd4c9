#include "core/position.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/tables.h"
#include "tests/support/board.h"

namespace {

Bitboard bits(std::initializer_list<int> indices) {
    Bitboard b = 0;
    for (int i : indices) b |= Bitboard{1} << i;
    return b;
}

struct RotationCase {
    const char* name;
    Bitboard (*rotate)(Bitboard);
    const char* squares;
    Bitboard expected;
};

TEST(Rotation, NamedSets) {
    const RotationCase cases[] = {
        {"r90 of file a", rotate_r90, "a1 a2 a3 a4 a5 a6 a7 a8", 255},
        {"r90 of rank 1", rotate_r90, "a1 b1 c1 d1 e1 f1 g1 h1",
         bits({0, 8, 16, 24, 32, 40, 48, 56})},
        {"r90 of h8", rotate_r90, "h8", bits({63})},
        {"a1h8 of the long diagonal", rotate_a1h8, "a1 b2 c3 d4 e5 f6 g7 h8",
         bits({28, 29, 30, 31, 32, 33, 34, 35})},
        {"a8h1 of the long diagonal", rotate_a8h1, "a8 b7 c6 d5 e4 f3 g2 h1",
         bits({28, 29, 30, 31, 32, 33, 34, 35})},
        {"a1h8 of h1", rotate_a1h8, "h1", bits({63})},
        {"a8h1 of a1", rotate_a8h1, "a1", bits({63})},
        {"a1h8 of a8", rotate_a1h8, "a8", bits({0})},
        {"a8h1 of h8", rotate_a8h1, "h8", bits({0})},
        {"a1h8 keeps south-west first", rotate_a1h8, "a7 b8", bits({1, 2})},
        {"a8h1 keeps north-west first", rotate_a8h1, "g8 h7", bits({1, 2})},
        {"empty", rotate_r90, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rotate(squares(c.squares)), c.expected);
    }
}

TEST(Rotation, EveryBitGoesToItsIndex) {
    // Each builder is a bijection: the full board maps to the full board and each square to
    // the bit its index table names, so unions carry over.
    EXPECT_EQ(rotate_r90(~Bitboard{0}), ~Bitboard{0});
    EXPECT_EQ(rotate_a1h8(~Bitboard{0}), ~Bitboard{0});
    EXPECT_EQ(rotate_a8h1(~Bitboard{0}), ~Bitboard{0});
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200; ++i) {
        const Bitboard b = rng() & rng();
        Bitboard r90 = 0, a1h8 = 0, a8h1 = 0;
        for (Square s = 0; s < 64; ++s) {
            if (!((b >> s) & 1)) continue;
            r90 |= Bitboard{1} << r90_index[s];
            a1h8 |= Bitboard{1} << a1h8_index[s];
            a8h1 |= Bitboard{1} << a8h1_index[s];
        }
        ASSERT_EQ(rotate_r90(b), r90) << b;
        ASSERT_EQ(rotate_a1h8(b), a1h8) << b;
        ASSERT_EQ(rotate_a8h1(b), a8h1) << b;
    }
}

TEST(LowestBit, NamedSets) {
    const struct {
        Bitboard set;
        int expected;
    } cases[] = {
        {bits({63}), 63},     {bits({0, 63}), 0},   {bits({17, 40}), 17}, {bits({32}), 32},
        {bits({48, 63}), 48}, {bits({15, 16}), 15}, {bits({31, 47}), 31},
    };
    for (const auto& c : cases) EXPECT_EQ(lowest_bit(c.set), c.expected) << c.set;
}

TEST(SetupPosition, KingQueenAgainstKing) {
    int board[64] = {};
    board[60] = 6;
    board[59] = 5;
    board[4] = -6;
    Position p;
    // Stale contents must not survive the load.
    std::memset(&p, 0x5a, sizeof p);
    setup_position(p, board);
    const Bitboard all = bits({4, 59, 60});
    EXPECT_EQ(p.occupied, all);
    EXPECT_EQ(p.white_pieces, bits({59, 60}));
    EXPECT_EQ(p.black_pieces, bits({4}));
    EXPECT_EQ(p.white_queens, bits({59}));
    for (Bitboard set :
         {p.black_pawns, p.white_pawns, p.black_rooks, p.white_rooks, p.black_knights,
          p.white_knights, p.black_bishops, p.white_bishops, p.black_queens})
        EXPECT_EQ(set, 0u);
    EXPECT_EQ(p.white_king, 60);
    EXPECT_EQ(p.black_king, 4);
    EXPECT_EQ(p.ep_square, no_square);
    EXPECT_EQ(p.side_to_move, white);
    for (Square s = 0; s < 64; ++s) EXPECT_EQ(p.board[s], board[s]) << s;
    EXPECT_EQ(p.occupied_r90, rotate_r90(all));
    EXPECT_EQ(p.occupied_a1h8, rotate_a1h8(all));
    EXPECT_EQ(p.occupied_a8h1, rotate_a8h1(all));
}

TEST(SetupPosition, EveryPieceLandsInItsSet) {
    // One of each piece on its own square: each set holds exactly that square.
    const Position p = board_position("rnbqk3/p7/8/8/8/8/P7/RNBQK3");
    const struct {
        Bitboard set;
        const char* square;
    } cases[] = {
        {p.black_rooks, "a8"},  {p.black_knights, "b8"}, {p.black_bishops, "c8"},
        {p.black_queens, "d8"}, {p.black_pawns, "a7"},   {p.white_pawns, "a2"},
        {p.white_rooks, "a1"},  {p.white_knights, "b1"}, {p.white_bishops, "c1"},
        {p.white_queens, "d1"},
    };
    for (const auto& c : cases) EXPECT_EQ(square_list(c.set), c.square);
    EXPECT_EQ(square_list(p.black_pieces), square_list(squares("a8 b8 c8 d8 e8 a7")));
    EXPECT_EQ(square_list(p.white_pieces), square_list(squares("a2 a1 b1 c1 d1 e1")));
    EXPECT_EQ(p.white_king, square_at("e1"));
    EXPECT_EQ(p.black_king, square_at("e8"));
}

TEST(SetupPosition, KingFieldsWhenKingsAreMissingOrDoubled) {
    int board[64] = {};
    board[10] = -6;
    board[20] = -6;
    Position p{};
    p.white_king = 33;
    setup_position(p, board);
    // No white king: the field keeps its value. Two black kings: the higher square wins.
    EXPECT_EQ(p.white_king, 33);
    EXPECT_EQ(p.black_king, 20);
}

TEST(SetupPosition, ReadsTheLowEightBitsOfEachEntry) {
    int board[64] = {};
    board[60] = 256 + 6;
    board[4] = -256 - 6;
    board[59] = 512 + 5;
    Position p{};
    setup_position(p, board);
    EXPECT_EQ(p.white_king, 60);
    EXPECT_EQ(p.black_king, 4);
    EXPECT_EQ(p.board[59], 5);
    EXPECT_EQ(p.white_queens, bits({59}));
}

TEST(MoveEncoding, NamedMoves) {
    EXPECT_EQ(make_move_value(0, 7), 448);
    EXPECT_EQ(make_move_value(28, 19, 0, true), 28 + 64 * 19 + 32768);
    EXPECT_EQ(make_move_value(49, 57, 3), 49 + 64 * 57 + 4096 * 3);
    const Move ep = make_move_value(28, 19, 0, true);
    EXPECT_EQ(move_from(ep), 28);
    EXPECT_EQ(move_to(ep), 19);
    EXPECT_EQ(move_promotion(ep), 0);
    EXPECT_TRUE(move_is_ep(ep));
    const Move promotion = make_move_value(49, 57, 3);
    EXPECT_EQ(move_promotion(promotion), 3);
    EXPECT_FALSE(move_is_ep(promotion));
}

}  // namespace
