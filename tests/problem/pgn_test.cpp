#include "notation/pgn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/analysis.h"
#include "problem/problem_game.h"
#include "problem/solution_lines.h"
#include "problem/solving_model.h"
#include "tests/notation/standard_san_reader.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"
#include "tests/support/files.h"
#include "tests/support/problems.h"

namespace {

// One move of a game as read back, and what the game gives after it: next[0] continues the
// line, the rest are its variations. A deque keeps the nodes in place while the reader appends.
struct ReadNode {
    Move move = no_move;
    int nag = 0;
    std::string comment;
    std::deque<ReadNode> next;
};

// Reads one game back as a reader that keeps variations would: the tags, the move text within
// 79 columns, comments, glyphs, variations and move numbers, every SAN through resolve_san.
// Returns the tree under a root that stands for the start position.
ReadNode read_back_game(const std::string& game, const std::string& board_text, int depth,
                        const std::string& themes = "") {
    ReadNode root;
    std::istringstream in(game);
    std::string line;
    std::vector<std::pair<std::string, std::string>> tags;
    while (std::getline(in, line) && !line.empty()) {
        const std::size_t quote = line.find(" \"");
        if (line.front() != '[' || line.size() < 5 || line.substr(line.size() - 2) != "\"]" ||
            quote == std::string::npos) {
            ADD_FAILURE() << "not a tag pair: " << line;
            return root;
        }
        tags.emplace_back(line.substr(1, quote - 1),
                          line.substr(quote + 2, line.size() - quote - 4));
    }
    std::vector<std::pair<std::string, std::string>> expected_tags = {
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
    if (!themes.empty()) expected_tags.emplace_back("Themes", themes);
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
        return root;
    }
    // A line being read: the node the next move follows and the position after it, the node
    // before that and its position (where a variation starts), and the ply.
    struct Line {
        ReadNode* at;
        Position now;
        ReadNode* before;
        Position then;
        int ply;
    };
    const int first_ply = start.side_to_move == white ? 0 : 1;
    std::vector<Line> stack = {{&root, start, nullptr, start, first_ply}};
    std::string number, ended;
    bool numbered_needed = true;  // a Black move here must carry its number
    std::size_t i = 0;
    auto next_token = [&](std::string& t) {
        while (i < movetext.size() && movetext[i] == ' ') ++i;
        if (i >= movetext.size()) return false;
        const char c = movetext[i];
        if (c == '(' || c == ')') {
            t = std::string(1, c);
            ++i;
        } else if (c == '{') {
            const std::size_t close = movetext.find('}', i);
            if (close == std::string::npos) return false;
            t = movetext.substr(i, close + 1 - i);
            i = close + 1;
        } else {
            const std::size_t end = movetext.find_first_of(" ()", i);
            t = movetext.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? movetext.size() : end;
        }
        return true;
    };
    for (std::string token; next_token(token);) {
        Line& l = stack.back();
        if (token == "(") {
            if (l.before == nullptr) {
                ADD_FAILURE() << "a variation before any move";
                return root;
            }
            stack.push_back({l.before, l.then, nullptr, l.then, l.ply - 1});
            numbered_needed = true;
        } else if (token == ")") {
            if (stack.size() == 1) {
                ADD_FAILURE() << "unbalanced parenthesis";
                return root;
            }
            stack.pop_back();
            numbered_needed = true;
        } else if (token.front() == '{') {
            // Before the first move: the game's own comment, kept on the root.
            if (l.at == &root && !root.comment.empty()) ADD_FAILURE() << "two opening comments";
            l.at->comment = token.substr(1, token.size() - 2);
            // Line breaks inside a comment read as blanks.
            numbered_needed = true;
        } else if (token.front() == '$') {
            l.at->nag = std::stoi(token.substr(1));
        } else if (token == "*") {
            ended = token;
        } else if (std::isdigit(static_cast<unsigned char>(token[0]))) {
            number = token;
        } else {
            const bool white_move = l.ply % 2 == 0;
            const std::string want = std::to_string(l.ply / 2 + 1) + (white_move ? "." : "...");
            if (white_move || numbered_needed) {
                EXPECT_EQ(number, want) << "before " << token;
            } else if (!number.empty()) {
                EXPECT_EQ(number, want) << "before " << token;
            }
            number.clear();
            numbered_needed = false;
            std::string fault;
            Position p = l.now;
            const Move m = resolve_san(p, token, fault);
            if (m == no_move) {
                ADD_FAILURE() << fault;
                return root;
            }
            l.at->next.push_back({m, 0, {}, {}});
            l.before = l.at;
            l.then = l.now;
            l.at = &l.at->next.back();
            make_move(l.now, m);
            ++l.ply;
        }
    }
    EXPECT_EQ(ended, "*");
    EXPECT_EQ(stack.size(), 1u);
    return root;
}

std::vector<Move> moves_of(const std::deque<ReadNode>& nodes) {
    std::vector<Move> moves;
    for (const ReadNode& n : nodes) moves.push_back(n.move);
    return moves;
}

std::vector<Move> sorted(std::vector<Move> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

// The tree read back holds the whole solution: under each solver move that does not mate every
// legal defence, the model's first; under each defence every move that mates quickest (by the
// plain finder), in generation order; a comment with the threat or "zugzwang" on every quiet
// one. Counts the moves seen.
void check_solver_node(Position& p, const ReadNode& node, int moves, int& seen) {
    ++seen;
    const MoveVerdict verdict = judge_move(p, node.move, moves);
    ASSERT_TRUE(verdict.is_right()) << write_system_move(node.move, p);
    const UndoRecord undo = make_move(p, node.move);
    if (verdict.reason == MoveVerdict::solved) {
        EXPECT_TRUE(node.next.empty());
    } else {
        const bool checks = king_attacked(p, p.side_to_move) != 0;
        EXPECT_EQ(checks, node.comment.empty()) << node.comment;
        EXPECT_TRUE(checks || node.comment == "zugzwang" || node.comment.rfind("threat: ", 0) == 0);
        EXPECT_EQ(sorted(moves_of(node.next)), sorted(legal_moves(p)));
        ASSERT_FALSE(node.next.empty());
        EXPECT_EQ(node.next.front().move, verdict.reply);
        for (const ReadNode& defence : node.next) {
            const UndoRecord du = make_move(p, defence.move);
            std::vector<Move> quickest;
            for (int m = 1; m < moves && quickest.empty(); ++m)
                quickest = brute_force::keys_within(p, m);
            EXPECT_EQ(moves_of(defence.next), quickest);
            for (const ReadNode& next : defence.next) check_solver_node(p, next, moves - 1, seen);
            unmake_move(p, defence.move, du);
        }
    }
    unmake_move(p, node.move, undo);
}

// The game of a problem, read back and checked against the definitions: keys marked $1 and the
// tries marked $2 with their refutation; returns the moves seen.
int check_game(const std::string& board_text, int depth, const std::string& game,
               const std::string& themes = "") {
    SCOPED_TRACE(game);
    const ReadNode root = read_back_game(game, board_text, depth, themes);
    Position p;
    std::string error;
    EXPECT_TRUE(read_fen(board_text, p, error)) << error;
    const std::vector<Move> keys = brute_force::keys_within(p, depth);
    std::vector<Move> marked_keys, marked_tries;
    int seen = 0;
    if (keys.empty()) {
        EXPECT_TRUE(root.next.empty());
        return seen;
    }
    // The set play, as the full form writes it, in the comment before the first move.
    EXPECT_EQ(root.comment, set_play_comment(p, depth));
    EXPECT_EQ(root.next.front().move, hint_move(p, depth));
    std::vector<Try> tries;
    for (const ReadNode& first : root.next) {
        if (first.nag == 1) {
            marked_keys.push_back(first.move);
            check_solver_node(p, first, depth, seen);
        } else {
            EXPECT_EQ(first.nag, 2);
            EXPECT_EQ(first.next.size(), 1u);
            if (first.next.size() == 1) {
                EXPECT_EQ(first.next.front().nag, 1);
                EXPECT_TRUE(first.next.front().next.empty());
                tries.push_back({first.move, first.next.front().move, {first.next.front().move}});
            }
        }
    }
    EXPECT_EQ(sorted(marked_keys), sorted(keys));
    const std::vector<Try> found = lone_refutation_tries(p, depth);
    EXPECT_EQ(tries.size(), found.size());
    for (std::size_t t = 0; t < std::min(tries.size(), found.size()); ++t) {
        EXPECT_EQ(tries[t].move, found[t].move);
        EXPECT_EQ(tries[t].refutation, found[t].refutation);
    }
    return seen;
}

TEST(Pgn, ExactGameText) {
    // Morphy: the set play before the first move, a zugzwang key, both defences as
    // variations, two tries.
    EXPECT_EQ(write_problem_pgn("kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, 7),
              "[Event \"Mate in 2\"]\n"
              "[Site \"?\"]\n"
              "[Date \"????.??.??\"]\n"
              "[Round \"7\"]\n"
              "[White \"?\"]\n"
              "[Black \"?\"]\n"
              "[Result \"*\"]\n"
              "[SetUp \"1\"]\n"
              "[FEN \"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1\"]\n"
              "\n"
              "{Set play: 1... B~ 2. Rxa7#} 1. Ra6 $1 {zugzwang} (1. Rxa7+ $2 Bxa7 $1) (1. Ra5\n"
              "$2 a6 $1) 1... bxa6 (1... Bc7 2. Rxa7#) (1... Bd6 2. Rxa7#) (1... Be5 2. Rxa7#)\n"
              "(1... Bf4 2. Rxa7#) (1... Bg3 2. Rxa7#) (1... Bh2 2. Rxa7#) 2. b7# *\n"
              "\n");
    // No key at all still gives a game chess programs open.
    const std::string none = write_problem_pgn("k7/8/8/8/8/8/8/K7 w - -", 1, 1);
    EXPECT_NE(none.find("]\n\n*\n\n"), std::string::npos) << none;
    EXPECT_EQ(write_problem_pgn("not a board", 2, 1), "");
}

// Every game written for a table of problems and for the generator's problems reads back move
// by move, variations and all, and holds the whole solution.
TEST(Pgn, GamesHoldTheWholeSolution) {
    const struct {
        const char* board_text;
        int depth;
    } rows[] = {
        {"k7/2P5/1K6/8/8/8/8/8 w - -", 1},              // two promotion keys
        {"8/2K5/p7/kpP4R/pp6/8/8/8 w - b6", 1},         // en-passant key
        {"8/8/4B3/4Q3/8/5k2/8/4K2R w K -", 1},          // castling key
        {"8/8/8/8/4R3/6k1/3P4/4K2R w K -", 2},          // castling key
        {"3k4/8/2K5/3pP3/2Q5/8/8/8 w - d6", 2},         // en-passant key
        {"k7/8/2K5/8/6p1/8/3R4/2N5 w - -", 2},          // two keys
        {"8/8/8/8/8/3K4/6Q1/1k6 w - -", 2},             // duals
        {"4k2r/K6R/5p2/8/8/8/5p2/5Q2 w k -", 2},        // a castling defence
        {"8/P1p4P/2p3pp/8/2Kp2P1/k7/4PQ2/8 w - -", 2},  // an en-passant defence
        {"r7/8/8/8/8/1p6/PP6/KBk5 b - -", 2},           // Black to move
        {"8/8/8/8/4K3/6R1/8/7k w - -", 3},              // long lines, wrapped
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - -", 4},           // short mates in a mate in 4
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.board_text);
        EXPECT_GT(
            check_game(row.board_text, row.depth, write_problem_pgn(row.board_text, row.depth, 1)),
            0);
    }
    for (int depth = 1; depth <= 3; ++depth) {
        const std::vector<Problem> problems =
            accepted_problems(depth, problem_material(depth), depth == 3 ? 4 : 12, 2000 + depth);
        ASSERT_FALSE(problems.empty());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            SCOPED_TRACE(problems[i].board_text);
            const std::string game =
                write_problem_pgn(problems[i].board_text, depth, static_cast<int>(i) + 1, "x y");
            EXPECT_NE(game.find("[Themes \"x y\"]\n"), std::string::npos);
            EXPECT_GT(check_game(problems[i].board_text, depth, game, "x y"), 0);
        }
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
