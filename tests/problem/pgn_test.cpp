#include "notation/pgn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/solution_lines.h"
#include "tests/notation/standard_san_reader.h"
#include "tests/support/board.h"
#include "tests/support/files.h"
#include "tests/support/problems.h"

namespace {

// Reads one game back: the tags, the move text within 79 columns, move numbers, and every SAN
// through resolve_san. Each line (the main line and each variation) must be a mate in exactly
// depth moves from the FEN. Returns the first move of each line: the keys as the game shows them.
std::vector<std::string> read_back_game(const std::string& game, const std::string& board_text,
                                        int depth) {
    std::vector<std::string> keys;
    std::istringstream in(game);
    std::string line;
    std::vector<std::pair<std::string, std::string>> tags;
    while (std::getline(in, line) && !line.empty()) {
        const std::size_t quote = line.find(" \"");
        if (line.front() != '[' || line.size() < 5 || line.substr(line.size() - 2) != "\"]" ||
            quote == std::string::npos) {
            ADD_FAILURE() << "not a tag pair: " << line;
            return keys;
        }
        tags.emplace_back(line.substr(1, quote - 1),
                          line.substr(quote + 2, line.size() - quote - 4));
    }
    const std::vector<std::pair<std::string, std::string>> expected_tags = {
        {"Event", "Mate in " + std::to_string(depth)},
        {"Site", "?"},
        {"Date", "????.??.??"},
        {"Round", tags.size() > 3 ? tags[3].second : ""},
        {"White", "?"},
        {"Black", "?"},
        {"Result", "*"},
        {"SetUp", "1"},
        {"FEN", board_text + " 0 1"},
    };
    EXPECT_EQ(tags, expected_tags);

    std::string movetext;
    while (std::getline(in, line) && !line.empty()) {
        EXPECT_LE(line.size(), 79u) << line;
        movetext += line + " ";
    }
    EXPECT_TRUE(in.peek() == EOF) << "one blank line ends the game";

    Position start;
    std::string error;
    if (!read_fen(board_text + " 0 1", start, error)) {
        ADD_FAILURE() << error;
        return keys;
    }
    // Per line being read: the position, the one before its last move, the ply, White's
    // moves so far and whether the last move mated.
    struct Line {
        Position now, before;
        int ply = 0, white_moves = 0;
        bool mated = false;
    };
    std::vector<Line> stack = {{start, start}};
    std::vector<Line> finished;
    std::string number;  // the move number read since the last move, if any
    std::istringstream tokens(movetext);
    std::string token, ended;
    while (tokens >> token) {
        while (!token.empty() && token.front() == '(') {
            Line variation = stack.back();
            variation.now = variation.before;
            variation.ply -= 1;
            // A variation of the main line's first move starts from the FEN.
            variation.white_moves = 0;
            variation.mated = false;
            EXPECT_EQ(variation.ply, 0) << "variations replace the key";
            stack.push_back(variation);
            token.erase(0, 1);
        }
        int closing = 0;
        while (!token.empty() && token.back() == ')') ++closing, token.pop_back();
        if (token == "*") {
            ended = token;
        } else if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
            number = token;
        } else if (!token.empty()) {
            Line& l = stack.back();
            const bool white_move = l.ply % 2 == 0;
            const std::string want = std::to_string(l.ply / 2 + 1) + (white_move ? "." : "...");
            if (white_move || !number.empty()) {
                EXPECT_EQ(number, want) << "before " << token;
            }
            number.clear();
            if (l.white_moves == 0 && white_move && stack.size() <= 2) keys.push_back(token);
            std::string fault;
            const Move m = resolve_san(l.now, token, fault);
            if (m == no_move) {
                ADD_FAILURE() << fault;
                return keys;
            }
            l.before = l.now;
            make_move(l.now, m);
            l.white_moves += white_move;
            l.mated = token.back() == '#';
            ++l.ply;
        }
        for (; closing > 0 && stack.size() > 1; --closing) {
            finished.push_back(stack.back());
            stack.pop_back();
        }
        EXPECT_EQ(closing, 0) << "unbalanced parenthesis";
    }
    EXPECT_EQ(ended, "*");
    EXPECT_EQ(stack.size(), 1u);
    finished.push_back(stack.front());
    for (const Line& l : finished) {
        if (keys.empty()) break;
        EXPECT_TRUE(l.mated) << "a line ends without mate";
        EXPECT_EQ(l.white_moves, depth);
    }
    return keys;
}

TEST(Pgn, ExactGameText) {
    EXPECT_EQ(write_problem_pgn("k7/8/2K5/8/6p1/8/3R4/2N5 w - -", 2, 7),
              "[Event \"Mate in 2\"]\n"
              "[Site \"?\"]\n"
              "[Date \"????.??.??\"]\n"
              "[Round \"7\"]\n"
              "[White \"?\"]\n"
              "[Black \"?\"]\n"
              "[Result \"*\"]\n"
              "[SetUp \"1\"]\n"
              "[FEN \"k7/8/2K5/8/6p1/8/3R4/2N5 w - - 0 1\"]\n"
              "\n"
              "1. Kc7 (1. Kb6 g3 2. Rd8#) 1... g3 2. Ra2# *\n"
              "\n");
    // One key: no variation, so Black's reply needs no number of its own.
    const std::string single = write_problem_pgn("8/8/k7/3K4/8/7R/8/8 w - -", 3, 1);
    EXPECT_NE(single.find("\n1. Kc6 Ka7 2. Rh8 Ka6 3. Ra8# *\n"), std::string::npos) << single;
    // No key at all still gives a game chess programs open.
    const std::string none = write_problem_pgn("k7/8/8/8/8/8/8/K7 w - -", 1, 1);
    EXPECT_NE(none.find("]\n\n*\n\n"), std::string::npos) << none;
}

// Every game written for the generator's problems reads back with the test's own SAN reader,
// and shows the same keys, in the same order, as the solution lines.
TEST(Pgn, GeneratedGamesReadBack) {
    for (int depth = 1; depth <= 3; ++depth) {
        const std::vector<Problem> problems =
            accepted_problems(depth, problem_material(depth), 20, 2000 + depth);
        ASSERT_FALSE(problems.empty());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const Problem& problem = problems[i];
            SCOPED_TRACE(problem.board_text);
            const std::string game =
                write_problem_pgn(problem.board_text, depth, static_cast<int>(i) + 1);
            SCOPED_TRACE(game);
            Solution solution;
            std::string error;
            ASSERT_TRUE(solution_lines(problem.board_text, depth, solution, error)) << error;
            std::vector<std::string> keys;
            for (const SolutionMove& key : solution.keys)
                keys.push_back(write_standard_san(key.move, solution.start));
            EXPECT_EQ(read_back_game(game, problem.board_text, depth), keys);
        }
    }
}

TEST(Pgn, ReadsBackUnusualMoves) {
    // Promotion keys, Black's reply numbered after a variation, move text that wraps.
    const struct {
        const char* board_text;
        int depth;
    } rows[] = {
        {"k7/2P5/1K6/8/8/8/8/8 w - -", 1},
        {"k7/8/2K5/8/6p1/8/3R4/2N5 w - -", 2},
        {"8/8/8/8/4K3/6R1/8/7k w - -", 3},
        {"8/2K2R2/1R6/k2N4/8/5p2/8/8 w - -", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.board_text);
        const std::string game = write_problem_pgn(row.board_text, row.depth, 1);
        SCOPED_TRACE(game);
        EXPECT_FALSE(read_back_game(game, row.board_text, row.depth).empty());
    }
}

TEST(Pgn, SaveFile) {
    const std::string path = testing::TempDir() + "problems_pgn_test.pgn";
    const std::vector<std::string> boards = {"k7/2P5/1K6/8/8/8/8/8 w - -",
                                             "k7/8/2K5/8/6p1/8/3R4/2N5 w - -"};
    // The games come from the board texts alone; the key moves are worked out afresh.
    const std::vector<Problem> problems = {{boards[0], "c8q# c8r#"}, {boards[1], ""}};
    std::string error;
    ASSERT_TRUE(save_problems_pgn(path, problems, 1, error)) << error;
    EXPECT_EQ(file_text(path),
              write_problem_pgn(boards[0], 1, 1) + write_problem_pgn(boards[1], 1, 2));

    // Saving again replaces the file.
    ASSERT_TRUE(save_problems_pgn(path, {problems[1]}, 2, error)) << error;
    EXPECT_EQ(file_text(path), write_problem_pgn(boards[1], 2, 1));

    EXPECT_FALSE(save_problems_pgn(testing::TempDir() + "no/such/dir/x.pgn", problems, 1, error));
    EXPECT_EQ(error, "Cannot open file for writing");
    // A device is written in place, and a failed write is reported.
    EXPECT_FALSE(save_pgn_file("/dev/full", {write_problem_pgn(boards[0], 1, 1)}, error));
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
