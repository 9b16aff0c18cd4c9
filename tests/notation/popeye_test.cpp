#include "notation/popeye.h"

#include <gtest/gtest.h>

#include <string>

#include "notation/fen.h"

namespace {

// Each expected file written out by hand from the diagram, square by square.
struct PopeyeRow {
    const char* name;
    const char* fen;
    int depth;
    bool first;
    const char* keys;
    const char* popeye;
};

const PopeyeRow popeye_rows[] = {
    {"every kind of man, knights as S, each kind's squares in board order",
     "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", 3, true, "Rh1",
     "BeginProblem\n"
     "Title T\n"
     "Remark #3 (12+7) Forsyth 8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -\n"
     "Remark Key Rh1\n"
     "Pieces\n"
     "  White Kh2 Qg6 Rf3d1 Ba1 Sf7b6 Pd5a3c3d2g2\n"
     "  Black Kc5 Bb5 Sb7 Pg7a4c4f4\n"
     "Stipulation #3\n"},
    {"a later problem, no keys given", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, false, "",
     "NextProblem\n"
     "Title T\n"
     "Remark #2 (3+4) Forsyth kbK5/pp6/1P6/8/8/8/8/R7 w - -\n"
     "Pieces\n"
     "  White Kc8 Ra1 Pb6\n"
     "  Black Ka8 Bb8 Pa7b7\n"
     "Stipulation #2\n"},
    {"Black to move mates: half duplex", "8/8/8/8/8/1k6/2q5/K7 b - -", 1, true, "Qb2#",
     "BeginProblem\n"
     "Title T\n"
     "Remark #1 (1+2) Forsyth 8/8/8/8/8/1k6/2q5/K7 b - -\n"
     "Remark Key Qb2#\n"
     "Pieces\n"
     "  White Ka1\n"
     "  Black Kb3 Qc2\n"
     "Stipulation #1\n"
     "Option HalfDuplex\n"},
    {"en passant for White: Black's pawn went d7-d6-d5", "k7/8/K7/3pP3/8/8/8/8 w - d6", 2, true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #2 (2+2) Forsyth k7/8/K7/3pP3/8/8/8/8 w - d6\n"
     "Pieces\n"
     "  White Ka6 Pe5\n"
     "  Black Ka8 Pd5\n"
     "Stipulation #2\n"
     "Option EnPassant d7d6d5\n"},
    {"en passant for Black to move: White's pawn went g2-g3-g4", "8/8/8/8/5pP1/8/8/k1K5 b - g3", 2,
     true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #2 (2+2) Forsyth 8/8/8/8/5pP1/8/8/k1K5 b - g3\n"
     "Pieces\n"
     "  White Kc1 Pg4\n"
     "  Black Ka1 Pf4\n"
     "Stipulation #2\n"
     "Option HalfDuplex EnPassant g2g3g4\n"},
    {"kings and rooks where castling starts may not castle", "r3k3/8/8/8/8/8/8/R3K2R w - -", 2,
     true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #2 (3+2) Forsyth r3k3/8/8/8/8/8/8/R3K2R w - -\n"
     "Pieces\n"
     "  White Ke1 Ra1h1\n"
     "  Black Ke8 Ra8\n"
     "Stipulation #2\n"
     "Option NoCastling e1a1h1e8a8\n"},
    {"castling rights: only the men without one may not castle", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -",
     2, true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #2 (3+3) Forsyth r3k2r/8/8/8/8/8/8/R3K2R w Kq -\n"
     "Pieces\n"
     "  White Ke1 Ra1h1\n"
     "  Black Ke8 Ra8h8\n"
     "Stipulation #2\n"
     "Option NoCastling a1h8\n"},
    {"every right: nothing to forbid", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 2, true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #2 (3+3) Forsyth r3k2r/8/8/8/8/8/8/R3K2R w KQkq -\n"
     "Pieces\n"
     "  White Ke1 Ra1h1\n"
     "  Black Ke8 Ra8h8\n"
     "Stipulation #2\n"},
    {"a rook in the corner without its king on e1 is left alone", "4k3/8/8/8/8/8/8/R5K1 w - -", 1,
     true, "",
     "BeginProblem\n"
     "Title T\n"
     "Remark #1 (2+1) Forsyth 4k3/8/8/8/8/8/8/R5K1 w - -\n"
     "Pieces\n"
     "  White Kg1 Ra1\n"
     "  Black Ke8\n"
     "Stipulation #1\n"
     "Option NoCastling e8\n"},
};

TEST(Popeye, HandCheckedProblems) {
    for (const PopeyeRow& row : popeye_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error, true)) << error;
        EXPECT_EQ(write_popeye_problem(p, row.depth, row.first, "T", row.keys), row.popeye);
    }
}

// Popeye stops reading a file at a line longer than it takes: a long remark goes on over
// several Remark lines, split between words, none over the limit.
TEST(Popeye, LongRemarksAreSplitBetweenWords) {
    std::string keys;
    for (const char* file : {"a", "b", "d", "e", "f"})
        for (const char* piece : {"Q", "R", "N", "B"})
            keys += std::string(keys.empty() ? "" : " ") + file + "8=" + piece;
    for (int i = 0; i < 40; ++i) keys += " Qxc" + std::to_string(1 + i % 8) + "+";
    Position p;
    std::string error;
    ASSERT_TRUE(read_fen("6rk/PP1PPPnp/1N1BN2P/7R/4B3/2Q5/P3KP2/6R1 w - -", p, error));
    const std::string text = write_popeye_problem(p, 2, true, "T", keys);
    std::string joined;
    int remark_lines = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        EXPECT_LE(line.size(), popeye_line_limit) << line;
        if (line.rfind("Remark Key ", 0) == 0) {
            joined = line.substr(11);
        } else if (!joined.empty() && line.rfind("Remark ", 0) == 0 &&
                   line.find("Forsyth") == std::string::npos) {
            EXPECT_NE(line[7], ' ');
            joined += " " + line.substr(7);
        } else {
            continue;
        }
        ++remark_lines;
    }
    EXPECT_EQ(joined, keys);
    EXPECT_GE(remark_lines, 2);
    // A word longer than a line is cut, not lost.
    const std::string word(600, 'x');
    std::string rejoined;
    const std::string lines = popeye_remark(word);
    for (std::size_t begin = 0; begin < lines.size();) {
        const std::size_t end = lines.find('\n', begin);
        const std::string line = lines.substr(begin, end - begin);
        EXPECT_LE(line.size(), popeye_line_limit);
        ASSERT_EQ(line.rfind("Remark ", 0), 0u);
        rejoined += line.substr(7);
        begin = end + 1;
    }
    EXPECT_EQ(rejoined, word);
    EXPECT_EQ(popeye_remark("Key Qb2#"), "Remark Key Qb2#\n");
}

TEST(Popeye, CaptionCountsEachSidesMenKingsIncluded) {
    Position p;
    std::string error;
    ASSERT_TRUE(read_fen("kbK5/pp6/1P6/8/8/8/8/R7 w - -", p, error));
    EXPECT_EQ(problem_caption(p, 2), "#2 (3+4)");
}

}  // namespace
