#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "generate/shard.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::vector<std::string> run_args = {"--seed",     "5",      "--max-tested", "3000",
                                           "--material", "KQRvKN", "--depth",      "2"};

// Shard k of n of run_args (or of args) written to a file of its own; returns the path.
std::string shard_file(int k, int n, const std::vector<std::string>& args = run_args) {
    static int serial = 0;
    const std::string path = temp_path("shard_" + std::to_string(++serial) + ".txt");
    const ToolRun r =
        run_tool(with(with({"generate", "--threads", "2"}, args),
                      {"--shard", std::to_string(k) + "/" + std::to_string(n), "--output", path}));
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
}

std::vector<std::string> shard_files(int n) {
    std::vector<std::string> paths;
    for (int k = 1; k <= n; ++k) paths.push_back(shard_file(k, n));
    return paths;
}

}  // namespace

// Merging every split of the run gives what one process writes, with the same closing line
// and status: a count reached in the middle of a share, one never reached, every problem of
// the first T candidates, and PGN.
TEST(MergeCommand, SameAsOneProcess) {
    const struct {
        std::vector<std::string> merge_options, generate_options;
    } endings[] = {
        {{"--count", "30"}, {"--count", "30"}},
        {{"--count", "100000"}, {"--count", "100000"}},
        {{}, {"--count", "1000000000"}},
        {{"--count", "12", "--format", "pgn"}, {"--count", "12", "--format", "pgn"}},
        {{"--count", "5", "--format", "html"}, {"--count", "5", "--format", "html"}},
    };
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::string> files = shard_files(n);
        for (const auto& e : endings) {
            const ToolRun one = run_tool(with(with({"generate"}, run_args), e.generate_options));
            const ToolRun merged = run_tool(with(with({"merge"}, e.merge_options), files));
            EXPECT_EQ(merged.out, one.out);
            // A count not reached is said before the closing line, which one process has.
            const std::string short_of =
                e.merge_options == std::vector<std::string>{"--count", "100000"}
                    ? "merge: fewer problems than the 100000 asked for (--count)\n"
                    : "";
            EXPECT_EQ(merged.err, short_of + one.err);
            // Without --count nothing was asked that could stay unreached.
            EXPECT_EQ(merged.status, e.merge_options.empty() ? 0 : one.status);
        }
        // Standard input takes the shard files one after another, in any order.
        std::string all;
        for (auto f = files.rbegin(); f != files.rend(); ++f) all += file_text(*f);
        EXPECT_EQ(run_tool({"merge", "--count", "30", "-"}, all).out,
                  run_tool(with(with({"generate"}, run_args), {"--count", "30"})).out);
        for (const std::string& f : files) std::remove(f.c_str());
    }
}

// A distinct run's repeats can fall in different shares; merge drops them as one process does.
TEST(MergeCommand, DistinctAndLegalRunsToo) {
    const std::vector<std::string> args = {"--seed",     "5",    "--max-tested", "20000",
                                           "--material", "KRvK", "--distinct",   "--legal"};
    std::vector<std::string> files;
    for (int k = 1; k <= 3; ++k) files.push_back(shard_file(k, 3, args));
    const ToolRun one = run_tool(with(with({"generate"}, args), {"--count", "150"}));
    const ToolRun merged = run_tool(with({"merge", "--count", "150"}, files));
    EXPECT_EQ(merged.status, one.status);
    EXPECT_EQ(merged.out, one.out);
    EXPECT_EQ(merged.err, one.err);
    for (const std::string& f : files) std::remove(f.c_str());
}

// Shards of mates in 4, with the distinct, legal and theme filters, merge as one process runs.
TEST(MergeCommand, MatesInFourToo) {
    const std::vector<std::string> args = {"--seed",     "3",       "--max-tested", "1500",
                                           "--material", "KQvKP",   "--depth",      "4",
                                           "--distinct", "--legal", "--no-theme",   "check"};
    std::vector<std::string> files;
    for (int k = 1; k <= 3; ++k) files.push_back(shard_file(k, 3, args));
    const ToolRun one =
        run_tool(with(with({"generate", "--threads", "2"}, args), {"--count", "8"}));
    const ToolRun merged = run_tool(with({"merge", "--count", "8"}, files));
    EXPECT_EQ(merged.status, one.status);
    EXPECT_EQ(merged.out, one.out);
    EXPECT_EQ(merged.err, one.err);
    EXPECT_NE(one.out.find("Mate in 4 Test 1\""), std::string::npos) << one.err;
    for (const std::string& f : files) std::remove(f.c_str());
}

TEST(MergeCommand, RefusesWhatIsNotOneWholeRun) {
    const std::vector<std::string> halves = shard_files(2);
    const std::string quarter = shard_file(2, 4);
    const std::string other_seed =
        shard_file(2, 2, {"--seed", "6", "--max-tested", "3000", "--material", "KQRvKN"});
    const std::string other_filter = shard_file(2, 2, with(run_args, {"--no-capture-first"}));
    const std::string other_bound =
        shard_file(2, 2, {"--seed", "5", "--max-tested", "3001", "--material", "KQRvKN"});
    const std::string text = file_text(halves[1]);
    const std::string cut = temp_path("cut.txt"), edited = temp_path("edited.txt");
    std::ofstream(cut) << text.substr(0, text.size() - 30);
    std::string changed = text;
    changed[text.find('\t') + 1] = changed[text.find('\t') + 1] == '8' ? '7' : '8';
    std::ofstream(edited) << changed;
    // A board replaced and the check made again, as a careful forger would.
    const std::string forged = temp_path("forged.txt"), no_shard = temp_path("no_shard.txt");
    {
        std::vector<Shard> read;
        std::string error;
        ASSERT_TRUE(read_shards(text, read, error)) << error;
        ASSERT_FALSE(read[0].accepted.empty());
        read[0].accepted[0].board_text = "NOT A BOARD";
        std::ofstream(forged) << write_shard(read[0]);
        std::ofstream(no_shard) << "These are not the shards you are looking for.\n";
    }

    const struct {
        const char* name;
        std::vector<std::string> files;
        const char* says;
    } rows[] = {
        {"missing share", {halves[0]}, "shard 2/2 is missing"},
        {"share twice", {halves[0], halves[1], halves[1]}, "given twice"},
        {"overlapping split", {halves[0], halves[1], quarter}, "overlap"},
        {"other seed", {halves[0], other_seed}, "another run"},
        {"other filter", {halves[0], other_filter}, "another run"},
        {"other bound", {halves[0], other_bound}, "another run"},
        {"cut file", {halves[0], cut}, "not finished"},
        {"edited file", {halves[0], edited}, "damaged"},
        {"not a shard", {halves[0], "/dev/null"}, "not a whole shard file"},
        {"no such file", {halves[0], temp_path("absent.txt")}, "cannot read"},
        {"a forged record", {halves[0], forged}, "damaged: candidate"},
        {"a forged record, as PGN", {"--format", "pgn", halves[0], forged}, "damaged"},
        {"no shard at all", {halves[0], no_shard}, "line 1: not the start of a shard file"},
        {"endless input", {halves[0], "/dev/zero"}, "line 1 of \"/dev/zero\" is too long"},
        {"a folder", {halves[0], ::testing::TempDir()}, "cannot read"},
        {"standard input twice", {"-", "-"}, "- may be given only once"},
        {"empty count", {"--count", "", halves[0], halves[1]}, "--count needs a value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ToolOptions bounded;
        bounded.memory_limit_mb = 1024;
        bounded.kill_after_ms = 20000;
        bounded.input = text;
        const ToolRun r = run_tool_with(with({"merge"}, row.files), bounded);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
    for (const std::string& f : {halves[0], halves[1], quarter, other_seed, other_filter,
                                 other_bound, cut, edited, forged, no_shard})
        std::remove(f.c_str());
}

// What only the way a shard was made or moved changes merges as if it had not: line ends
// turned into CR LF, and theme filters named in another order.
TEST(MergeCommand, SameRunHoweverTheShardsCame) {
    const std::vector<std::string> halves = shard_files(2);
    const std::string crlf = temp_path("crlf.txt");
    std::string text;
    for (const char c : file_text(halves[1]))
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(crlf) << text;
    EXPECT_EQ(run_tool({"merge", halves[0], crlf}).out,
              run_tool({"merge", halves[0], halves[1]}).out);

    const std::vector<std::string> themes = {"--seed", "5", "--max-tested", "3000"};
    const std::string first =
        shard_file(1, 2, with(themes, {"--theme", "quietMove,threat", "--no-theme", "dual"}));
    const std::string second = shard_file(
        2, 2, with(themes, {"--theme", "threat,quietMove,threat", "--no-theme", "dual"}));
    const ToolRun merged = run_tool({"merge", first, second});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, run_tool(with(with({"generate", "--count", "1000"}, themes),
                                        {"--theme", "quietMove,threat", "--no-theme", "dual"}))
                              .out);
    for (const std::string& f : {halves[0], halves[1], crlf, first, second}) std::remove(f.c_str());
}

TEST(MergeCommand, ShardNeedsABoundedSeededRun) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"--seed", "1", "--shard", "1/2"}, "--max-tested"},
        {{"--max-tested", "100", "--shard", "1/2"}, "--seed"},
        {{"--seed", "1", "--max-tested", "100", "--shard", "3/2"}, "--shard"},
        {{"--seed", "1", "--max-tested", "100", "--shard", "0/2"}, "--shard"},
        {{"--seed", "1", "--max-tested", "100", "--shard", "1/2", "--count", "5"}, "merge"},
    };
    for (const auto& row : rows) {
        const ToolRun r = run_tool(with({"generate"}, row.args));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
}

// A run bounded below its number of shards leaves some shares empty: such a shard writes its
// empty file at once, and merge still gives what one process writes.
TEST(MergeCommand, EmptySharesEndAtOnce) {
    const std::vector<std::string> args = {"--seed", "15", "--max-tested", "7", "--depth", "1"};
    ToolOptions options;
    options.kill_after_ms = 20000;
    std::vector<std::string> files;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        files.push_back(temp_path("empty_share_" + std::to_string(k) + ".shard"));
        const ToolRun r =
            run_tool_with(with(with({"generate", "--threads", "1"}, args),
                               {"--shard", std::to_string(k) + "/10", "--output", files.back()}),
                          options);
        ASSERT_FALSE(r.signalled);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_NE(file_text(files[0]).find("candidates 0 0\n"), std::string::npos);
    const ToolRun one = run_tool(with(with({"generate"}, args), {"--count", "100"}));
    const ToolRun merged = run_tool(with({"merge", "--count", "100"}, files));
    EXPECT_EQ(merged.status, one.status);
    EXPECT_EQ(merged.out, one.out);
    EXPECT_EQ(merged.err, "merge: fewer problems than the 100 asked for (--count)\n" + one.err);
    for (const std::string& f : files) std::remove(f.c_str());
}

// A share far into the sequence is reached by skipping for hours; a stop signal still ends
// the shard at once, with no file, as a stopped search does.
TEST(MergeCommand, StopWhileSkippingToTheShare) {
    const std::string path = temp_path("far_share.shard");
    ToolOptions options;
    options.signal = SIGINT;
    options.signal_after_ms = 300;
    options.kill_after_ms = 15000;
    const ToolRun r = run_tool_with({"generate", "--seed", "1", "--max-tested", "1000000000000",
                                     "--shard", "2/2", "--threads", "1", "--output", path},
                                    options);
    ASSERT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "shard 2/2: found 0, tested 0\n");
    EXPECT_FALSE(std::ifstream(path).good());
}

// The recipe of docs/cli.md: four shards as GNU parallel jobs, then merge.
TEST(MergeCommand, FourShardsThroughGnuParallel) {
    const std::string folder = temp_path("parallel");
    std::string command = "mkdir -p '" + folder + "' && parallel --will-cite --halt now,fail=1 '" +
                          std::string(VORNISK_CLI_PATH) + "' generate --threads 1";
    for (const std::string& a : run_args) command += " " + a;
    command += " --shard {}/4 --output '" + folder + "/{}.shard' ::: 1 2 3 4 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> files;
    for (int k = 1; k <= 4; ++k) files.push_back(folder + "/" + std::to_string(k) + ".shard");
    const ToolRun merged = run_tool(with({"merge", "--count", "40"}, files));
    const ToolRun one =
        run_tool(with(with({"generate", "--threads", "1"}, run_args), {"--count", "40"}));
    EXPECT_EQ(merged.status, one.status);
    EXPECT_EQ(merged.out, one.out);
    EXPECT_EQ(merged.err, one.err);
    std::system(("rm -rf '" + folder + "'").c_str());
}

namespace {

// Shards 1/2 and 2/2 of a KQvK mate-in-one run of 1000 candidates whose sequence repeats
// from candidate 600 on, as generate writes them: the records are real problems, the second
// share tells the repeat. Candidate 650 repeats the board of candidate 10.
std::vector<std::string> repeating_run(const std::string& settings, long long period) {
    const char* const a = "7k/5K2/8/8/8/8/8/4Q3 w - -";
    const struct {
        long long index;
        const char* board;
        const char* keys;
    } records[] = {
        {10, a, "Qh4# Qh1#"},
        {300, "8/8/8/k7/2K5/1Q6/8/8 w - -", "Qb5#"},
        {550, "8/8/8/8/3Q4/5K1k/8/8 w - -", "Qh8#"},
        {650, a, "Qh4# Qh1#"},
        {700, "2k5/8/2K5/8/8/1Q6/8/8 w - -", "Qg8#"},
    };
    std::vector<std::string> paths;
    for (int k = 1; k <= 2; ++k) {
        Shard shard;
        shard.header = {k, 2, 7, 1000, 1, settings};
        for (const auto& r : records) {
            if ((r.index < 500) != (k == 1)) continue;
            AcceptedCandidate c;
            c.index = r.index;
            c.board_text = r.board;
            c.key_moves = r.keys;
            shard.accepted.push_back(c);
        }
        if (k == 2) shard.repeat = SequenceRepeat{600, period, {}};
        paths.push_back(temp_path("repeating_" + std::to_string(k) + ".shard"));
        std::ofstream(paths.back()) << write_shard(shard);
    }
    return paths;
}

}  // namespace

// Past the repeat of the classic sequence merge ends as one process does: a distinct run, or
// one that accepted nothing in the whole period, stops at the repeat with the notice and
// status 1; any other says so and goes on; a count reached before the repeat hears nothing.
TEST(MergeCommand, EndsAtTheRepeatAsOneProcess) {
    const std::string stops =
        "merge: the sequence repeats from candidate 600 on (period 590 candidates): nothing "
        "new can come\n";
    const struct {
        const char* name;
        const char* settings;
        long long period;
        std::vector<std::string> count;
        int problems, status;
        std::string err;
    } rows[] = {
        {"distinct: nothing new", "KQvK distinct", 590, {}, 3, 1, stops + "found 3, tested 600\n"},
        {"distinct, a count short of it",
         "KQvK distinct",
         590,
         {"--count", "9"},
         3,
         1,
         stops + "merge: fewer problems than the 9 asked for (--count)\nfound 3, tested 600\n"},
        {"a count reached before the repeat",
         "KQvK distinct",
         590,
         {"--count", "3"},
         3,
         0,
         "found 3, tested 551\n"},
        {"plain: goes on",
         "KQvK",
         590,
         {},
         5,
         0,
         "merge: the sequence repeats from candidate 600 on (period 590 candidates)\n"
         "found 5, tested 1000\n"},
        {"plain, nothing in the last period",
         "KQvK",
         40,
         {"--count", "4"},
         3,
         1,
         "merge: the sequence repeats from candidate 600 on (period 40 candidates): nothing new "
         "can come\nmerge: fewer problems than the 4 asked for (--count)\nfound 3, tested "
         "600\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> files = repeating_run(row.settings, row.period);
        const ToolRun merged = run_tool(with(with({"merge"}, row.count), files));
        EXPECT_EQ(merged.status, row.status);
        EXPECT_EQ(merged.err, row.err);
        EXPECT_EQ(static_cast<int>(lines_of(merged.out).size()), row.problems) << merged.out;
        for (const std::string& f : files) std::remove(f.c_str());
    }
}

// A shard whose share reaches the repeat writes where it is, for merge: here the last of
// 100,000 shares of a run just past KQvK's repeat, which skips there first.
TEST(MergeCommand, ShardTellsTheRepeat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "skips 2^32 draws: many minutes under the sanitizers";
#endif
    const std::string path = temp_path("repeat_share.shard");
    ToolOptions options;
    // A quarter of a minute alone; a busy machine can make it many times that.
    options.kill_after_ms = 900000;
    const ToolRun r = run_tool_with({"generate", "--seed", "7", "--material", "KQvK", "--depth",
                                     "1", "--distinct", "--max-tested", "814610400", "--shard",
                                     "100000/100000", "--threads", "1", "--output", path},
                                    options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("repeats from candidate 814610045 on (period 814610044 candidates)\n"),
              std::string::npos)
        << r.err;
    const std::string text = file_text(path);
    EXPECT_NE(text.find("\nrepeat 814610045 814610044\nend "), std::string::npos);
    std::remove(path.c_str());
}
