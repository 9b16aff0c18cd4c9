#include "notation/system_notation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notation/fen.h"
#include "tests/notation/move_text_table.h"
#include "tests/support/board.h"

namespace {

const MoveTextRow system_rows[] = {
    {"queen mate", "7k/5K2/8/8/8/8/8/3Q4 w - -", "d1h5", "Qh5#"},
    {"pawn push", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4", "e4"},
    {"pawn capture", "4k3/8/8/4p3/3P4/8/8/4K3 w - -", "d4e5", "dxe5"},
    {"en passant onto an empty square", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "d5e6", "dxe6"},
    {"promotion with check", "k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8q+"},
    {"capturing underpromotion", "4r3/3P4/8/7k/8/8/8/K7 w - -", "d7e8n", "dxe8n"},
    {"capturing promotion that mates", "4b2k/3P3p/5K2/8/8/8/8/8 w - -", "d7e8q", "dxe8q#"},
    {"rook promotion mates too", "4b2k/3P3p/5K2/8/8/8/8/8 w - -", "d7e8r", "dxe8r#"},
    {"black promotion", "4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1q", "e1q+"},
    {"file disambiguation", "4k3/8/8/8/8/8/4K3/R6R w - -", "a1d1", "Rad1"},
    {"rank disambiguation", "4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
    {"knight file disambiguation", "4k3/8/8/8/8/8/8/1N2KN2 w - -", "b1d2", "Nbd2"},
    // Queens a1, a7 and g1 all reach d4; a7 shares a1's file and g1 its rank, so neither
    // coordinate alone names a1.
    {"three queens, on the mover's file and rank", "2K5/Q7/7k/8/8/8/8/Q5Q1 w - -", "a1d4", "Qa1d4"},
    {"three queens, second on the file only", "2K4Q/Q7/8/1k6/8/8/8/Q7 w - -", "a1d4", "Q1d4"},
    // Four queens on a corner square each of b2: file and rank both needed, with the capture.
    {"four queens, both coordinates and capture", "8/1k6/8/8/8/Q1Q5/1p6/Q1Q1K3 w - -", "a3b2",
     "Qa3xb2#"},
    {"two queens on a file and a third on a rank", "8/3K4/8/2p5/8/2Q2Q2/1NQ5/k7 w - -", "c3d3",
     "Qc3d3"},
    {"three queens, alone on its file", "2K5/Q7/7k/8/8/8/8/Q5Q1 w - -", "g1d4", "Qgd4"},
    {"blocked second rook is no candidate", "4k3/8/8/8/8/8/8/R3K2R w - -", "a1d1", "Rd1"},
    // The f3 knight is pinned against h1 by the d5 bishop and still counts.
    {"pinned knight counts", "8/8/k7/3b4/8/5N2/8/1N5K w - -", "b1d2", "Nbd2"},
    {"king uncovers check", "8/8/8/8/8/8/8/R2K3k w - -", "d1d2", "Kd2+"},
    {"king uncovers mate", "R3K2k/6pp/8/8/8/8/8/8 w - -", "e8d7", "Kd7#"},
    {"longest piece text", "7K/8/8/8/8/5k2/3r4/1N3N2 w - -", "b1d2", "Nbxd2+"},
    {"castling king side", "4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", "O-O"},
    {"castling queen side gives check", "3k4/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", "O-O-O+"},
    {"castling mates", "8/8/8/4Q3/8/5k1P/8/4K2R w K -", "e1g1", "O-O#"},
    {"black castles", "r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8c8", "O-O-O"},
};

TEST(SystemNotation, Examples) {
    run_move_text_table(system_rows, [](const MoveTextRow& row, Position& position, Move move) {
        char text[32];
        std::memset(text, '?', sizeof text);
        const char* end = write_system_move(text, move, position);
        EXPECT_STREQ(text, row.text);
        EXPECT_EQ(end, text + std::strlen(row.text));
        EXPECT_EQ(*end, 0);
        EXPECT_LT(end - text, system_move_text_capacity);
    });
}

TEST(SystemNotation, NoMoveWritesTheEmptyText) {
    Position position;
    std::string error;
    ASSERT_TRUE(read_fen("4k3/8/8/8/8/8/8/4K3 w - -", position, error)) << error;
    char text[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(write_system_move(text, no_move, position), text);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(write_system_move(no_move, position), "");
}

// A move of Black carries the number of the White move before it: "1. Qd1 Kf8" continues
// "1... Kf8 2. Qd8#" where a line opens with Black.
TEST(SystemNotation, MoveNumbers) {
    const struct {
        int ply;
        const char* text;
    } rows[] = {{0, "1."}, {1, "1..."}, {2, "2."}, {3, "2..."}, {6, "4."}, {19, "10..."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ply);
        EXPECT_EQ(move_number(row.ply), row.text);
    }
}

}  // namespace
