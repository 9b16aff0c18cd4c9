#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

namespace {

using tool_test::run_tool;

std::vector<std::string> output_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(PerftCommand, LastLineIsTheCount) {
    const struct {
        const char* depth;
        const char* fen;
        const char* count;
    } cases[] = {
        {"3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "2812"},
        {"0", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "1"},
        // Counters are accepted; the en-passant capture is counted.
        {"2", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", "126"},
    };
    for (const auto& c : cases) {
        // Counting the last ply in bulk and playing every leaf agree.
        for (const char* mode : {"", "--make-every-leaf"}) {
            SCOPED_TRACE(std::string(c.fen) + " depth " + c.depth + " " + mode);
            std::vector<std::string> args = {"perft", c.depth, c.fen};
            if (*mode) args.push_back(mode);
            const auto run = run_tool(args);
            EXPECT_EQ(run.status, 0) << run.err;
            const auto lines = output_lines(run.out);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.count);
        }
    }
}

// Expected lines from stockfish 15.1 ("go perft 2"), in our coordinate form.
TEST(DivideCommand, OneLinePerRootMoveThenTheTotal) {
    const struct {
        const char* fen;
        std::vector<std::string> moves;
        const char* total;
    } cases[] = {
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - -",
         {"c8b7 19", "c8c7 19", "c8d7 19", "e7e8b 15", "e7e8n 15", "e7e8q 13", "e7e8r 13",
          "e7f8b 5", "e7f8n 5", "e7f8q 5", "e7f8r 5"},
         "133"},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3",
         {"b6a5 9", "b6a6 9", "b6a7 9", "b6b5 9", "b6b7 9", "b6c6 9", "b6c7 9", "c4c3 9", "c4d3 5",
          "c5a3 9", "c5b4 8", "c5d4 6", "c5d6 8", "c5e7 9", "c5f8 9"},
         "126"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const auto run = run_tool({"divide", "2", c.fen});
        EXPECT_EQ(run.status, 0) << run.err;
        auto lines = output_lines(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.total);
        lines.pop_back();
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, c.moves);
    }
}

TEST(PerftCommand, BadArgumentsExitWithStatusTwo) {
    const char* fen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no subcommand", {}, "subcommand"},
        {"unknown subcommand", {"perf", "1", fen}, "unknown command \"perf\""},
        {"missing FEN", {"perft", "2"}, "FEN"},
        {"missing depth and FEN", {"divide"}, ""},
        {"depth not a number", {"perft", "two", fen}, "DEPTH"},
        {"negative depth", {"perft", "-1", fen}, "depth"},
        {"depth too large", {"divide", "13", fen}, "depth must be between 0 and 12"},
        {"unquoted FEN", {"perft", "2", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", "w", "-", "-"}, ""},
        {"bad FEN", {"perft", "2", "8/8 w - -"}, "bad FEN"},
        {"castling right without its rook",
         {"divide", "1", "r3k3/8/8/8/8/8/8/R3K2R w KQkq -"},
         "castling right k needs the Black king on e8 and a rook on h8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Like every command: status 2 and one line when standard output cannot be written.
TEST(PerftCommand, UnwritableOutputIsOneLineWithStatusTwo) {
    for (const char* command : {"perft", "divide"}) {
        SCOPED_TRACE(command);
        const auto run =
            tool_test::run_tool({command, "2", "4k3/8/8/8/8/8/8/4K2R w - -"}, "", "/dev/full");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "vornisk-cli: cannot write the output\n");
    }
}

}  // namespace
