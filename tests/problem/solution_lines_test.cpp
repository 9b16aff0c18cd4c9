#include "problem/solution_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "tests/support/board.h"
#include "tests/support/problems.h"

namespace {

struct LinesRow {
    const char* name;
    const char* fen;
    int depth;
    const char* lines;
};

// Each tree checked by hand on a board: every Black reply present, in generation order (pawn
// moves before king moves, targets lowest square first), and each continuation the first
// White move of that order that still mates in time.
const LinesRow lines_rows[] = {
    {"mate in 1: promotions to queen and to rook both mate", "k7/2P5/1K6/8/8/8/8/8 w - -", 1,
     "1. c8q#\n"
     "1. c8r#\n"},
    {"mate in 1: none on the board", "k7/8/8/8/8/8/8/K7 w - -", 1, ""},
    {"mate in 2: two keys, the pawn's reply before the king's", "k7/8/2K5/8/6p1/8/3R4/2N5 w - -", 2,
     "1. Kc7\n"
     "  1... g3\n"
     "    2. Ra2#\n"
     "  1... Ka7\n"
     "    2. Ra2#\n"
     "1. Kb6\n"
     "  1... g3\n"
     "    2. Rd8#\n"
     "  1... Kb8\n"
     "    2. Rd8#\n"},
    // The row above with colours swapped: Black's key is "1...", White's replies "2.", and the
    // keys come lowest square first (b3 before c2).
    {"mate in 2, Black to move: numbered from White's first move", "2n5/3r4/8/6P1/8/2k5/8/K7 b - -",
     2,
     "1... Kb3\n"
     "  2. g6\n"
     "    2... Rd1#\n"
     "  2. Kb1\n"
     "    2... Rd1#\n"
     "1... Kc2\n"
     "  2. g6\n"
     "    2... Ra7#\n"
     "  2. Ka2\n"
     "    2... Ra7#\n"},
    // Qf5 leaves Black without a move: stalemate must not pass as mate against every reply.
    {"mate in 2: the stalemating Qf5 is no key", "5K2/8/7k/Q7/8/8/8/8 w - -", 2,
     "1. Kf7\n"
     "  1... Kh7\n"
     "    2. Qh5#\n"},
    // Qb1#, Qd1# and Qf1# all mate after Kh1; the queen's targets are walked from b1.
    {"mate in 2: the first of three mates", "8/8/8/8/6K1/3Q4/8/6k1 w - -", 2,
     "1. Kg3\n"
     "  1... Kh1\n"
     "    2. Qb1#\n"},
    {"mate in 3: the king's two replies lead to different lines", "8/8/k7/3K4/8/7R/8/8 w - -", 3,
     "1. Kc6\n"
     "  1... Ka7\n"
     "    2. Rh8\n"
     "      2... Ka6\n"
     "        3. Ra8#\n"
     "  1... Ka5\n"
     "    2. Rh4\n"
     "      2... Ka6\n"
     "        3. Ra4#\n"},
    {"mate in 3: two keys", "8/8/8/8/4K3/6R1/8/7k w - -", 3,
     "1. Ke3\n"
     "  1... Kh2\n"
     "    2. Kf2\n"
     "      2... Kh1\n"
     "        3. Rh3#\n"
     "1. Kf3\n"
     "  1... Kh2\n"
     "    2. Kf2\n"
     "      2... Kh1\n"
     "        3. Rh3#\n"},
};

TEST(SolutionLines, HandCheckedTrees) {
    for (const LinesRow& row : lines_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        const Solution solution = solution_lines(p, row.depth);
        EXPECT_TRUE(p == before);
        EXPECT_EQ(write_solution_lines(solution), row.lines);
    }
}

TEST(SolutionLines, BoardTextThatIsNoPosition) {
    Solution solution;
    std::string error;
    EXPECT_FALSE(solution_lines("8/8/8/8/8/8/8/8 w - -", 2, solution, error));
    EXPECT_FALSE(error.empty());
}

// Walks a White move's subtree: Black's replies are exactly its legal moves in order, each
// reply has one continuation, and every line ends in checkmate at the last White move.
void check_white_node(Position& p, const SolutionMove& node, int moves_left) {
    const UndoRecord undo = make_move(p, node.move);
    const bool mated = king_attacked(p, black) != 0 && legal_moves(p).empty();
    if (moves_left == 1) {
        EXPECT_TRUE(mated) << write_fen(p);
        EXPECT_TRUE(node.next.empty());
    } else {
        EXPECT_FALSE(mated) << "mate before the last move: " << write_fen(p);
        std::vector<Move> replies;
        for (const SolutionMove& reply : node.next) replies.push_back(reply.move);
        EXPECT_EQ(replies, legal_moves(p)) << write_fen(p);
        for (const SolutionMove& reply : node.next) {
            ASSERT_EQ(reply.next.size(), 1u) << write_fen(p);
            const UndoRecord reply_undo = make_move(p, reply.move);
            check_white_node(p, reply.next[0], moves_left - 1);
            unmake_move(p, reply.move, reply_undo);
        }
    }
    unmake_move(p, node.move, undo);
}

// On what the generator accepts, the keys are the search's key-move text and every line is a
// mate in exactly the depth.
TEST(SolutionLines, AgreeWithTheSearchOnGeneratedProblems) {
    for (int depth = 1; depth <= 3; ++depth) {
        const std::vector<Problem> problems =
            accepted_problems(depth, problem_material(depth), 12, 1000 + depth);
        ASSERT_FALSE(problems.empty());
        for (const Problem& problem : problems) {
            SCOPED_TRACE(problem.board_text);
            Solution solution;
            std::string error;
            ASSERT_TRUE(solution_lines(problem.board_text, depth, solution, error)) << error;
            std::string keys;
            Position p = solution.start;
            for (const SolutionMove& key : solution.keys) {
                if (!keys.empty()) keys += ' ';
                keys += write_system_move(key.move, p);
            }
            EXPECT_EQ(keys, problem.key_moves);
            for (const SolutionMove& key : solution.keys) check_white_node(p, key, depth);
        }
    }
}

}  // namespace
