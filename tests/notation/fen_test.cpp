#include "notation/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"

namespace {

std::string written(const Position& p) {
    char text[fen_text_capacity];
    std::memset(text, '#', sizeof text);
    char* end = write_fen(p, text);
    // The writer returns the position of the zero byte it wrote.
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(static_cast<std::size_t>(end - text), std::strlen(text));
    return text;
}

TEST(WriteFen, Placements) {
    const struct {
        const char* placement;
        const char* expected;
    } cases[] = {
        {"8/8/8/8/8/8/8/8", "8/8/8/8/8/8/8/8 w - -"},
        {"4k3/8/8/8/8/8/8/3QK3", "4k3/8/8/8/8/8/8/3QK3 w - -"},
        {"k7/8/8/8/8/8/8/7K", "k7/8/8/8/8/8/8/7K w - -"},
        {"7k/8/8/8/8/8/8/K7", "7k/8/8/8/8/8/8/K7 w - -"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(board_position(c.placement)), c.expected);
}

TEST(WriteFen, FullBoardIsTheLongestText) {
    int board[64];
    const int codes[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int s = 0; s < 64; ++s) board[s] = codes[s % 12];
    Position p{};
    setup_position(p, board);
    const std::string text = written(p);
    EXPECT_EQ(text.size(), 77u);
    EXPECT_EQ(text.substr(0, 18), "PRNBQKpr/nbqkPRNB/");
    EXPECT_EQ(text.find_first_of("12345678"), std::string::npos);
}

TEST(WriteFen, SuffixIgnoresSideAndEnPassant) {
    Position p = board_position("4k3/8/8/3pP3/8/8/8/4K3", black, "d6");
    EXPECT_EQ(written(p), "4k3/8/8/3pP3/8/8/8/4K3 w - -");
    EXPECT_EQ(write_fen_fields(p), "4k3/8/8/3pP3/8/8/8/4K3 b - d6");
}

// Rights in any order read as the same set, written back in KQkq order.
TEST(ReadFen, CastlingRightsInAnyOrder) {
    Position p;
    std::string error;
    ASSERT_TRUE(read_fen("r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", p, error)) << error;
    EXPECT_EQ(p.castling_rights,
              white_king_side | white_queen_side | black_king_side | black_queen_side);
    EXPECT_EQ(write_fen_fields(p), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    ASSERT_TRUE(read_fen("r3k2r/8/8/8/8/8/8/R3K2R w qK -", p, error)) << error;
    EXPECT_EQ(write_fen_fields(p), "r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
}

TEST(ReadFen, RoundTrips) {
    const char* fens[] = {
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq -",
        "4k3/8/8/3pP3/8/8/8/R3K3 w Q d6",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(fen, p, error)) << error;
        EXPECT_EQ(write_fen_fields(p), fen);
        const std::string placement = std::string(fen).substr(0, std::string(fen).find(' '));
        EXPECT_EQ(written(p), placement + " w - -");
        EXPECT_EQ(consistency_fault(p), "");
    }
}

TEST(ReadFen, CountersAndOperations) {
    Position p;
    std::string error;
    EXPECT_TRUE(read_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", p, error)) << error;
    EXPECT_TRUE(read_fen("  4k3/8/8/8/8/8/8/3QK3   b - -  12  40 ", p, error)) << error;
    EXPECT_EQ(write_fen_fields(p), "4k3/8/8/8/8/8/8/3QK3 b - -");
    // EPD operations after the four fields only where the caller allows them.
    EXPECT_FALSE(read_fen("4k3/8/8/8/8/8/8/3Q1K2 w - - bm Qd7+;", p, error));
    EXPECT_TRUE(read_fen("4k3/8/8/8/8/8/8/3Q1K2 w - - bm Qd7+; id \"1\";", p, error, true))
        << error;
    EXPECT_EQ(write_fen_fields(p), "4k3/8/8/8/8/8/8/3Q1K2 w - -");
}

// With operations allowed, what follows the four fields is either move counters or well-formed
// operations, so that a second position or a bad counter on the line is never ignored.
TEST(ReadFen, WhatMayFollowThePositionFields) {
    const std::string fields = "4k3/8/8/8/8/8/8/3Q1K2 w - -";
    const struct {
        std::string after;
        const char* refusal;  // nullptr when accepted
    } cases[] = {
        {"", nullptr},
        {" 0 1", nullptr},
        {" 7", nullptr},
        {" bm Qd7+; id \"Mate in 2 Test 1\";", nullptr},
        {" c0 \"a; b\";dm 2;\tnoop;", nullptr},
        {" c0 \"" + std::string(5000, 'x') + "\";", nullptr},
        {" 0 -1", "move counter \"-1\""},
        {" 0 1 bm Qd7+;", "too many fields"},
        {" 4k3/8/8/8/8/8/8/3QK3 w - -", "neither move counters nor an EPD operation"},
        {" kbK5/pp6/1P6/8/8/8/8/R7 w - -", "neither move counters nor an EPD operation"},
        {" bm Qd7+", "\"bm\" does not end with ';'"},
        {" bm Qd7+; id \"1;", "no closing"},
        {" b_m2 x; 3x;", "\"3x;\" is neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.substr(0, 60));
        Position p;
        std::string error;
        const bool read = read_fen(fields + c.after, p, error, true);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(write_fen_fields(p), fields);
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// Operands keep their text inside quotes (blanks and ';' too) and lose the quotes and the
// blanks around them; counters give no operations. Written back, each operation keeps its
// quotes and the blanks inside them.
TEST(ReadEpd, Operations) {
    const std::string fields = "4k3/8/8/8/8/8/8/3Q1K2 w - -";
    const struct {
        std::string after;
        std::vector<std::pair<std::string, std::string>> operations;
        std::string written;
    } cases[] = {
        {"", {}, ""},
        {" 0 1", {}, ""},
        {" bm Qd7+ Qd8+ ; dm 2;id \"Mate in 2 Test 1\";",
         {{"bm", "Qd7+ Qd8+"}, {"dm", "2"}, {"id", "Mate in 2 Test 1"}},
         " bm Qd7+ Qd8+; dm 2; id \"Mate in 2 Test 1\";"},
        {" c0 \"a; b \";\tnoop;  c1  \" x\" y ;",
         {{"c0", "a; b"}, {"noop", ""}, {"c1", " x y"}},
         " c0 \"a; b \"; noop; c1 \" x\" y;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Position p;
        std::string error;
        std::vector<EpdOperation> operations{{"left", "over", ""}};
        ASSERT_TRUE(read_epd(fields + c.after, p, operations, error)) << error;
        EXPECT_EQ(write_fen_fields(p), fields);
        std::vector<std::pair<std::string, std::string>> read;
        std::string written;
        for (const EpdOperation& op : operations) {
            read.emplace_back(op.opcode, op.operands);
            written += ' ';
            written += write_epd_operation(op);
        }
        EXPECT_EQ(read, c.operations);
        EXPECT_EQ(written, c.written);
    }
    Position p;
    std::string error;
    std::vector<EpdOperation> operations{{"kept", "", ""}};
    EXPECT_FALSE(read_epd(fields + " bm Qd7+", p, operations, error));
    EXPECT_EQ(operations.size(), 1u);
}

TEST(ReadFen, Errors) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "empty position text"},
        {"only blanks", "   \t ", "empty position text"},
        {"garbage", "hello world", "at least 4 fields"},
        {"garbage placement", "hello w - -", "bad character 'h'"},
        {"very long", std::string(100000, 'x'), "too long"},
        {"seven ranks", "8/8/8/8/8/8/4K2k w - -", "8 ranks of 8 squares"},
        {"nine ranks", "8/8/8/8/8/8/8/4K2k/8 w - -", "more than 8 ranks"},
        {"bad piece letter", "4k3/8/8/8/8/8/8/3XK3 w - -", "bad character 'X'"},
        {"rank overflow by digits", "4k4/8/8/8/8/8/8/4K3 w - -", "rank 8 has more than 8 squares"},
        {"rank overflow by a piece", "4k3/8/8/8/8/8/8/4K3R w - -",
         "rank 1 has more than 8 squares"},
        {"short rank", "4k2/8/8/8/8/8/8/4K3 w - -", "rank 8 does not have 8 squares"},
        {"no white king", "4k3/8/8/8/8/8/8/8 w - -", "White must have exactly one king, not 0"},
        {"two black kings", "4k2k/8/8/8/8/8/8/4K3 w - -",
         "Black must have exactly one king, not 2"},
        {"pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3 w - -", "pawn on rank 8"},
        {"pawn on rank 1", "4k3/8/8/8/8/8/8/p3K3 w - -", "pawn on rank 1"},
        {"more than 17 men", "4k3/8/8/8/P7/PPPPPPPP/P7/RNBQKBNR w - -",
         "White has more than 17 men"},
        {"side to move", "4k3/8/8/8/8/8/8/4K3 x - -", "side to move must be w or b"},
        {"castling right without its rook", "r3k3/8/8/8/8/8/8/R3K3 w KQkq -",
         "castling right K needs the White king on e1 and a rook on h1"},
        {"castling right after the king moved", "r4k1r/8/8/8/8/8/8/R3K2R w KQk -",
         "castling right k needs the Black king on e8 and a rook on h8"},
        {"castling right with a knight in the corner", "n3k3/8/8/8/8/8/8/4K3 b q -",
         "castling right q needs the Black king on e8 and a rook on a8"},
        {"castling right of a king off its square", "r3k2r/8/8/8/8/8/8/R4K1R w Q -",
         "castling right Q needs the White king on e1"},
        {"castling letter repeated", "r3k2r/8/8/8/8/8/8/R3K2R w KK -", "bad castling field"},
        {"castling file letters", "r3k2r/8/8/8/8/8/8/R3K2R w HAha -", "bad castling field"},
        {"en passant on the wrong rank", "4k3/8/8/3pP3/8/8/8/4K3 w - d3", "bad en-passant square"},
        {"en passant off the board", "4k3/8/8/3pP3/8/8/8/4K3 w - i6", "bad en-passant square"},
        {"en passant text too long", "4k3/8/8/3pP3/8/8/8/4K3 w - d66", "bad en-passant square"},
        {"en passant without a double step", "4k3/8/8/4P3/8/8/8/4K3 w - d6",
         "does not follow a double step"},
        {"non-numeric counter", "4k3/8/8/8/8/8/8/4K3 w - - x 1", "move counter \"x\""},
        {"negative counter", "4k3/8/8/8/8/8/8/4K3 w - - 0 -1", "move counter \"-1\""},
        {"too many fields", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 2", "too many fields"},
        {"kings side by side", "8/8/8/8/8/8/4k3/4K3 w - -", "next to each other"},
        {"side not to move in check", "4k3/8/8/8/8/8/8/4R1K1 w - -",
         "side not to move is in check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Position p;
        std::string error;
        EXPECT_FALSE(read_fen(c.text, p, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
    }
}

}  // namespace
