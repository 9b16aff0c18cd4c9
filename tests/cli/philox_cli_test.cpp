#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

using namespace tool_test;

// generate --rng philox: each candidate drawn from the seed and its index.

namespace {

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The board of each EPD line.
std::set<std::string> boards_of(const std::string& epd) {
    std::set<std::string> boards;
    for (const std::string& line : lines_of(epd)) boards.insert(line.substr(0, line.find(' ')));
    return boards;
}

}  // namespace

// The thread count changes nothing, at every depth and with every option that takes
// candidates out or stops the run.
TEST(PhiloxGenerate, SameOutputWhateverTheThreads) {
    const std::vector<std::vector<std::string>> runs = {
        {"--seed", "11", "--depth", "1", "--material", "KRRvKN", "--count", "300"},
        {"--seed", "12", "--depth", "2", "--material", "KQRPvKBP", "--count", "12",
         "--no-check-first", "--no-capture-first", "--one-solution", "--no-seventh-rank-pawns"},
        {"--seed", "13", "--depth", "3", "--material", "KQRvKR", "--count", "3"},
        {"--seed", "14", "--depth", "1", "--material", "KQvK", "--count", "1000", "--distinct",
         "--max-tested", "30000"},
        {"--seed", "15", "--depth", "2", "--material", "KRBvKP", "--count", "10", "--legal"},
        {"--seed", "16", "--depth", "2", "--material", "KQNvKB", "--count", "5", "--theme",
         "zugzwang", "--themes"},
        {"--seed", "17", "--depth", "2", "--material", "KQvK", "--count", "1000000", "--max-tested",
         "2000"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[1]);
        const std::vector<std::string> run = with({"generate", "--rng", "philox"}, args);
        const ToolRun one = run_tool(with(run, {"--threads", "1"}));
        ASSERT_TRUE(one.status == 0 || one.status == 1) << one.err;
        EXPECT_FALSE(one.out.empty());
        for (const std::vector<std::string>& threads :
             {std::vector<std::string>{"--threads", "2"}, {"--threads", "8"}, {}}) {
            const ToolRun other = run_tool(with(run, threads));
            EXPECT_EQ(other.status, one.status);
            EXPECT_EQ(other.out, one.out);
            EXPECT_EQ(other.err, one.err);
        }
    }
}

// Seeds far apart or next to each other share no problem; seeds out of range are refused;
// a run without a seed names the one it drew, and that seed repeats it.
TEST(PhiloxGenerate, Seeds) {
    auto mates = [](const std::string& seed) {
        return run_tool({"generate", "--rng", "philox", "--seed", seed, "--depth", "1",
                         "--material", "KQRBvKN", "--count", "3000"});
    };
    const ToolRun one = mates("1"), two = mates("2"), last = mates("18446744073709551615");
    const std::set<std::string> boards = boards_of(one.out);
    ASSERT_EQ(boards.size(), 3000u);
    for (const ToolRun* other : {&two, &last}) {
        EXPECT_EQ(other->status, 0);
        for (const std::string& board : boards_of(other->out)) EXPECT_EQ(boards.count(board), 0u);
    }
    // The classic generator's seeds stay 32-bit.
    for (const auto& [rng, seed] :
         std::vector<std::pair<std::string, std::string>>{{"philox", "18446744073709551616"},
                                                          {"philox", "-1"},
                                                          {"philox", "1e3"},
                                                          {"philox", ""},
                                                          {"lcg", "4294967296"}}) {
        SCOPED_TRACE(rng + " " + seed);
        const ToolRun r = run_tool({"generate", "--rng", rng, "--seed", seed});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--seed"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run_tool({"generate", "--rng", "mt"}).status, 2);

    const ToolRun drawn = run_tool({"generate", "--rng", "philox", "--count", "5"});
    unsigned long long seed = 0;
    ASSERT_EQ(std::sscanf(drawn.err.c_str(), "generate: philox seed %llu", &seed), 1) << drawn.err;
    const ToolRun again =
        run_tool({"generate", "--rng", "philox", "--count", "5", "--seed", std::to_string(seed)});
    EXPECT_EQ(again.out, drawn.out);
    EXPECT_EQ(drawn.err.substr(drawn.err.find('\n') + 1), again.err);
}

// Shards start at their share at once, and merging 1 to 4 of them gives what one process
// writes; merge refuses to mix generators.
TEST(PhiloxGenerate, ShardsMergeToOneProcess) {
    const std::vector<std::string> args = {
        "--rng",  "philox",  "--seed", "18446744073709551615", "--material",
        "KQRvKN", "--depth", "2",      "--max-tested",         "3000"};
    std::vector<std::string> lcg_halves;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> files;
        for (int k = 1; k <= n; ++k) {
            files.push_back(temp_path("philox_" + std::to_string(k) + "_" + std::to_string(n)));
            const ToolRun r = run_tool(with(with({"generate", "--threads", "2"}, args),
                                            {"--shard", std::to_string(k) + "/" + std::to_string(n),
                                             "--output", files.back()}));
            ASSERT_EQ(r.status, 0) << r.err;
        }
        for (const std::vector<std::string>& count :
             {std::vector<std::string>{"--count", "40"}, {"--count", "100000"}}) {
            const ToolRun one = run_tool(with(with({"generate"}, args), count));
            const ToolRun merged = run_tool(with(with({"merge"}, count), files));
            EXPECT_EQ(merged.status, one.status);
            EXPECT_EQ(merged.out, one.out);
            // The closing line is one process's; a count not reached is said before it.
            EXPECT_EQ(merged.err,
                      (count[1] == "100000"
                           ? "merge: fewer problems than the 100000 asked for (--count)\n"
                           : "") +
                          one.err);
        }
        if (n == 2) {
            // The same run on the classic generator (seed within its range) is another run.
            const std::string lcg = temp_path("lcg_2_2");
            std::vector<std::string> lcg_args = args;
            lcg_args[1] = "lcg";
            lcg_args[3] = "7";
            ASSERT_EQ(
                run_tool(with(with({"generate"}, lcg_args), {"--shard", "2/2", "--output", lcg}))
                    .status,
                0);
            std::vector<std::string> philox_seven = args;
            philox_seven[3] = "7";
            const std::string philox = temp_path("philox_7_1_2");
            ASSERT_EQ(run_tool(with(with({"generate"}, philox_seven),
                                    {"--shard", "1/2", "--output", philox}))
                          .status,
                      0);
            const ToolRun mixed = run_tool({"merge", philox, lcg});
            EXPECT_EQ(mixed.status, 2);
            EXPECT_NE(mixed.err.find("generator"), std::string::npos) << mixed.err;
            std::remove(lcg.c_str());
            std::remove(philox.c_str());
        }
        for (const std::string& f : files) std::remove(f.c_str());
    }
}
