#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "notation/text_file.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

struct GoldenRun {
    const char* name;
    std::vector<std::string> args;
    const char* depth;
    std::vector<std::string> solve_filters;  // the run's key-move filters, for --rule generator
    const char* output;
    const char* closing;
};

// Whole outputs of fixed-seed runs. Each position was checked once by hand with solve (both
// rules give the same key moves, and the standard rule dm N); GeneratedPositionsSolve checks
// that again for every run. A change here changes what the tool produces: say so in the commit.
const GoldenRun golden_runs[] = {
    {"defaults, KQvK mate in 2",
     {"--seed", "1", "--count", "5"},
     "2",
     {},
     "8/8/3Q4/8/8/7K/8/6k1 w - - bm Kg3 Qf8 Qf6 Qf4; id \"Mate in 2 Test 1\";\n"
     "7k/4K3/8/8/8/8/8/2Q5 w - - bm Kf7; id \"Mate in 2 Test 2\";\n"
     "k7/8/5Q2/K7/8/8/8/8 w - - bm Ka6 Kb6; id \"Mate in 2 Test 3\";\n"
     "1Q6/8/8/8/8/k2K4/8/8 w - - bm Kc3; id \"Mate in 2 Test 4\";\n"
     "8/8/8/8/Q7/5K2/8/6k1 w - - bm Kg3 Qh4 Qa2 Qc2; id \"Mate in 2 Test 5\";\n",
     "found 5, tested 199\n"},
    {"KQRvKN mate in 3",
     {"--seed", "7", "--count", "4", "--depth", "3", "--material", "KQRvKN"},
     "3",
     {},
     "8/8/3R4/8/7Q/6n1/6K1/2k5 w - - bm Qc4+; id \"Mate in 3 Test 1\";\n"
     "8/2n5/8/8/2Q3R1/K4k2/8/8 w - - bm Qe4+; id \"Mate in 3 Test 2\";\n"
     "8/8/1k6/8/2n5/3Q4/3R4/4K3 w - - bm Qxc4; id \"Mate in 3 Test 3\";\n"
     "3Q4/4R2K/2k5/8/8/4n3/8/8 w - - bm Rc7+; id \"Mate in 3 Test 4\";\n",
     "found 4, tested 75\n"},
    // Keys also checked with Popeye 4.104 (#4, #5).
    {"KQvKP mate in 4",
     {"--seed", "1", "--count", "3", "--depth", "4", "--material", "KQvKP"},
     "4",
     {},
     "1Q6/8/8/4p3/7k/8/7K/8 w - - bm Qxe5; id \"Mate in 4 Test 1\";\n"
     "8/8/2K4p/8/8/8/Q7/4k3 w - - bm Kd5; id \"Mate in 4 Test 2\";\n"
     "8/8/8/3K4/8/3p2k1/8/7Q w - - bm Ke4; id \"Mate in 4 Test 3\";\n",
     "found 3, tested 448\n"},
    {"KQvK mate in 5",
     {"--seed", "4", "--count", "2", "--depth", "5"},
     "5",
     {},
     "k7/8/8/8/1Q6/8/5K2/8 w - - bm Ke3 Kf3; id \"Mate in 5 Test 1\";\n"
     "8/8/8/k7/8/3Q1K2/8/8 w - - bm Qb3 Qb1; id \"Mate in 5 Test 2\";\n",
     "found 2, tested 22\n"},
    {"KRBNvKPP mate in 1, one solution",
     {"--seed", "12345", "--count", "4", "--depth", "1", "--material", "KRBNvKPP",
      "--one-solution"},
     "1",
     {"--one-solution"},
     "8/K1kp4/3p4/4N3/7B/7R/8/8 w - - bm Rc3#; id \"Mate in 1 Test 1\";\n"
     "k7/8/1K6/8/2RB3p/8/3p1N2/8 w - - bm Rc8#; id \"Mate in 1 Test 2\";\n"
     "8/8/5R2/2K1k1p1/5p2/1B2N3/8/8 w - - bm Re6#; id \"Mate in 1 Test 3\";\n"
     "3k4/1R1B4/3K2N1/6p1/8/3p4/8/8 w - - bm Rb8#; id \"Mate in 1 Test 4\";\n",
     "found 4, tested 387\n"},
    {"KQRPvKBP mate in 2, quiet key, no capture, no seventh-rank pawns",
     {"--seed", "99", "--count", "3", "--material", "KQRPvKBP", "--no-check-first",
      "--no-capture-first", "--no-seventh-rank-pawns"},
     "2",
     {"--no-check-first", "--no-capture-first"},
     "1k6/8/R7/7K/2Pp4/8/6Q1/6b1 w - - bm Qc6; id \"Mate in 2 Test 1\";\n"
     "8/2K5/8/3R4/b6k/5p2/7P/Q7 w - - bm Qg7 Qe5 Qg1; id \"Mate in 2 Test 2\";\n"
     "k7/8/3K4/7b/3p1R2/8/1QP5/8 w - - bm Kc7; id \"Mate in 2 Test 3\";\n",
     "found 3, tested 65\n"},
    // The first of the generator's golden runs (tests/generate/golden_run_test.cpp).
    {"KQRvKN mate in 2, the generator's golden run",
     {"--seed", "1999", "--count", "5", "--material", "KQRvKN"},
     "2",
     {},
     "k3n2R/7K/8/4Q3/8/8/8/8 w - - bm Qe7 Qg7; id \"Mate in 2 Test 1\";\n"
     "8/8/7R/8/6K1/8/2Q3n1/6k1 w - - bm Kg3; id \"Mate in 2 Test 2\";\n"
     "2n5/8/8/2K1R3/7k/8/8/6Q1 w - - bm Re8 Rg5 Re2 Qg6; id \"Mate in 2 Test 3\";\n"
     "8/7R/5Q2/4n3/8/8/1K6/3k4 w - - bm Qxe5; id \"Mate in 2 Test 4\";\n"
     "8/k6n/6RQ/8/8/8/8/K7 w - - bm Qxh7+; id \"Mate in 2 Test 5\";\n",
     "found 5, tested 18\n"},
};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// "<fields> bm <keys>;" of an EPD line, without the id.
std::string up_to_id(const std::string& line) {
    return line.substr(0, line.find(" id "));
}

// What the tests read back from one PGN game: its tags and its keys.
struct PgnGame {
    std::string event, round, fen;
    std::vector<std::string> keys;  // the main line's first move, then the other keys
};

std::vector<PgnGame> read_games(const std::string& text) {
    std::vector<PgnGame> games;
    std::string movetext;
    auto finish_game = [&] {
        if (games.empty()) return;
        // A key is a first move marked $1; tries are marked $2.
        std::istringstream in(movetext);
        std::vector<std::string> tokens;
        for (std::string t; in >> t;) tokens.push_back(t);
        for (std::size_t i = 1; i + 1 < tokens.size(); ++i)
            if ((tokens[i - 1] == "1." || tokens[i - 1] == "(1.") && tokens[i + 1] == "$1")
                games.back().keys.push_back(tokens[i]);
        movetext.clear();
    };
    for (const std::string& line : lines_of(text)) {
        auto tag = [&line](const std::string& name) {
            const std::string start = "[" + name + " \"";
            return line.rfind(start, 0) == 0
                       ? line.substr(start.size(), line.size() - start.size() - 2)
                       : std::string();
        };
        if (line.rfind("[Event ", 0) == 0) {
            finish_game();
            games.push_back({tag("Event"), "", "", {}});
        } else if (!games.empty() && line.rfind("[Round ", 0) == 0) {
            games.back().round = tag("Round");
        } else if (!games.empty() && line.rfind("[FEN ", 0) == 0) {
            games.back().fen = tag("FEN");
        } else if (!line.empty() && line[0] != '[') {
            movetext += line + " ";
        }
    }
    finish_game();
    return games;
}

}  // namespace

TEST(GenerateCommand, GoldenRuns) {
    for (const GoldenRun& run : golden_runs) {
        SCOPED_TRACE(run.name);
        const ToolRun r = run_tool(with({"generate", "--threads", "2"}, run.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, run.output);
        EXPECT_EQ(r.err, run.closing);
    }
}

// Every written position is a mate in exactly N under the generator's rule and a directmate
// with the same keys and shortest mate N under the composers' rule.
TEST(GenerateCommand, GeneratedPositionsSolve) {
    for (const GoldenRun& run : golden_runs) {
        SCOPED_TRACE(run.name);
        const std::vector<std::string> generated = lines_of(run.output);
        const ToolRun standard = run_tool({"solve", "--depth", run.depth, "-"}, run.output);
        const ToolRun generator = run_tool(
            with({"solve", "--rule", "generator", "--depth", run.depth, "-"}, run.solve_filters),
            run.output);
        ASSERT_EQ(standard.status, 0) << standard.err;
        ASSERT_EQ(generator.status, 0) << generator.err;
        const std::vector<std::string> s = lines_of(standard.out), g = lines_of(generator.out);
        ASSERT_EQ(s.size(), generated.size());
        ASSERT_EQ(g.size(), generated.size());
        for (std::size_t i = 0; i < generated.size(); ++i) {
            EXPECT_EQ(g[i], generated[i]);
            EXPECT_EQ(up_to_id(s[i]),
                      up_to_id(generated[i]) + " dm " + std::string(run.depth) + ";");
        }
    }
}

// Runs on every thread count write the same bytes, end with the same line and status.
TEST(GenerateCommand, SameOutputForEveryThreadCount) {
    const std::vector<std::vector<std::string>> runs = {
        {"--seed", "5", "--count", "40", "--material", "KRRvKN", "--depth", "1"},
        {"--seed", "5", "--count", "25", "--material", "KQRBvKRN", "--depth", "2"},
        {"--seed", "6", "--count", "4", "--material", "KQRvKR", "--depth", "3"},
        {"--seed", "1", "--count", "3", "--material", "KQvKP", "--depth", "4"},
        {"--seed", "7", "--count", "10", "--material", "KRBNvKPP", "--depth", "1", "--one-solution",
         "--no-capture-first"},
        {"--seed", "8", "--count", "6", "--material", "KQRPvKBP", "--no-check-first",
         "--no-capture-first", "--no-seventh-rank-pawns", "--one-solution"},
        {"--seed", "9", "--count", "1000", "--material", "KQvK", "--max-tested", "1234"},
    };
    for (const std::vector<std::string>& args : runs) {
        const std::vector<std::string> generate = with({"generate"}, args);
        const ToolRun one = run_tool(with(generate, {"--threads", "1"}));
        SCOPED_TRACE(one.err);
        ASSERT_TRUE(one.status == 0 || one.status == 1) << one.err;
        for (const char* threads : {"2", "3", "8", ""}) {
            const ToolRun r =
                run_tool(*threads ? with(generate, {"--threads", threads}) : generate);
            EXPECT_EQ(r.status, one.status) << threads;
            EXPECT_EQ(r.out, one.out) << threads;
            EXPECT_EQ(r.err, one.err) << threads;
        }
    }
}

namespace {

// The tested count of a run's closing line, or -1 when it has none.
long long tested_of(const ToolRun& r) {
    long long found = -1, tested = -1;
    return std::sscanf(r.err.c_str(), "found %lld, tested %lld", &found, &tested) == 2 ? tested
                                                                                       : -1;
}

// A stop signal that arrives before the tool has set up its handlers or tested a candidate
// shows nothing; a sanitized build on a busy machine can take that long to start, so such a
// run is tried again later. A tool that never handles the signal still fails every try.
ToolRun run_stopped(const std::vector<std::string>& args, ToolOptions options) {
    for (int attempt = 0;; ++attempt) {
        ToolRun r = run_tool_with(args, options);
        if (attempt == 4 || (!r.signalled && tested_of(r) != 0)) return r;
        options.signal_after_ms *= 3;
    }
}

}  // namespace

// An interrupted run on many threads wrote exactly what a one-thread run bounded at its
// tested count writes, on either generator.
TEST(GenerateCommand, InterruptedRunIsAPrefixOfTheSequence) {
    const struct {
        const char* rng;
        const char* depth;
    } rows[] = {{"lcg", "1"}, {"lcg", "3"}, {"philox", "1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.rng) + " depth " + row.depth);
        const std::vector<std::string> args = {"generate", "--rng",      row.rng,     "--seed",
                                               "3",        "--count",    "100000000", "--depth",
                                               row.depth,  "--material", "KQRBvKRN"};
        ToolOptions options;
        options.signal = SIGINT;
        options.signal_after_ms = 400;
        const ToolRun r = run_stopped(with(args, {"--threads", "8"}), options);
        EXPECT_EQ(r.status, 130);
        long long found = -1, tested = -1;
        ASSERT_EQ(std::sscanf(r.err.c_str(), "found %lld, tested %lld", &found, &tested), 2);
        // One thread redoes what eight did, so it may take eight times as long.
        ToolOptions one_thread;
        one_thread.kill_after_ms = 300000;
        const ToolRun bounded = run_tool_with(
            with(args, {"--threads", "1", "--max-tested", std::to_string(tested)}), one_thread);
        EXPECT_EQ(bounded.status, 1);
        EXPECT_EQ(r.out, bounded.out);
        EXPECT_EQ(r.err, bounded.err);
    }
}

// The PGN form of each golden run: one game per EPD line, in order, with the same board and
// the same keys, whatever the thread count. No golden key promotes or needs disambiguation,
// where standard SAN and the system's notation part ways, so the texts compare as they are.
TEST(GenerateCommand, PgnGamesMatchTheEpdRun) {
    for (const GoldenRun& run : golden_runs) {
        SCOPED_TRACE(run.name);
        const ToolRun one =
            run_tool(with({"generate", "--format", "pgn", "--threads", "1"}, run.args));
        const ToolRun eight =
            run_tool(with({"generate", "--format", "pgn", "--threads", "8"}, run.args));
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(one.err, run.closing);
        EXPECT_EQ(eight.status, 0);
        EXPECT_EQ(eight.out, one.out);
        EXPECT_EQ(eight.err, one.err);

        const std::vector<std::string> epd = lines_of(run.output);
        const std::vector<PgnGame> games = read_games(one.out);
        ASSERT_EQ(games.size(), epd.size()) << one.out;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const std::string& line = epd[i];
            const std::size_t bm = line.find(" bm "), end = line.find(';');
            std::string keys;
            for (const std::string& k : games[i].keys) keys += (keys.empty() ? "" : " ") + k;
            EXPECT_EQ(games[i].event, "Mate in " + std::string(run.depth));
            EXPECT_EQ(games[i].round, std::to_string(i + 1));
            EXPECT_EQ(games[i].fen, line.substr(0, bm) + " 0 1");
            EXPECT_EQ(keys, line.substr(bm + 4, end - bm - 4));
        }
    }

    // The file holds what standard output gets.
    const GoldenRun& run = golden_runs[1];
    const std::string path = temp_path("generated.pgn");
    const ToolRun to_stdout = run_tool(with({"generate", "--format", "pgn"}, run.args));
    const ToolRun to_file =
        run_tool(with({"generate", "--format", "pgn", "--output", path}, run.args));
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(file_text(path), to_stdout.out);
    std::remove(path.c_str());
}

// One Popeye problem a position of the EPD run, in the run's order, each between BeginProblem
// or NextProblem and the next of them or EndProblem; the file holds what standard output gets.
TEST(GenerateCommand, PopeyeProblemsMatchTheEpdRun) {
    for (const GoldenRun& run : golden_runs) {
        SCOPED_TRACE(run.name);
        const ToolRun r = run_tool(with({"generate", "--format", "popeye"}, run.args));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> epd = lines_of(run.output);
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "BeginProblem");
        EXPECT_EQ(lines.back(), "EndProblem");
        std::size_t problems = 0;
        for (const std::string& line : lines) {
            if (line == "BeginProblem" || line == "NextProblem") ++problems;
            if (line.starts_with("Remark #")) {
                ASSERT_LE(problems, epd.size());
                const std::string& record = epd[problems - 1];
                EXPECT_EQ(line.substr(line.find(" Forsyth ") + 9),
                          record.substr(0, record.find(" bm ")));
                EXPECT_TRUE(line.starts_with("Remark #" + std::string(run.depth) + " (")) << line;
            }
        }
        EXPECT_EQ(problems, epd.size());
    }
    const GoldenRun& run = golden_runs[1];
    const std::string path = temp_path("generated.inp");
    const ToolRun to_stdout = run_tool(with({"generate", "--format", "popeye"}, run.args));
    const ToolRun to_file =
        run_tool(with({"generate", "--format", "popeye", "--output", path}, run.args));
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(file_text(path), to_stdout.out);
    std::remove(path.c_str());
}

TEST(GenerateCommand, OutputFileHoldsTheSameLines) {
    const std::string path = temp_path("generated.epd");
    std::ofstream(path) << "an older file\n";
    const GoldenRun& run = golden_runs[0];
    const ToolRun r = run_tool(with({"generate", "--output", path}, run.args));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, run.closing);
    EXPECT_EQ(file_text(path), run.output);
    std::remove(path.c_str());
}

// A bounded run writes what it found; found and tested count in draw order.
TEST(GenerateCommand, MaxTestedEndsTheRunWithStatusOne) {
    const GoldenRun& run = golden_runs[0];  // its fifth position is candidate 199
    const ToolRun r = run_tool(with({"generate", "--max-tested", "198"}, run.args));
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> expected = lines_of(run.output);
    const std::vector<std::string> written = lines_of(r.out);
    ASSERT_EQ(written.size(), 4u);
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], expected[i]);
    EXPECT_EQ(r.err, "found 4, tested 198\n");

    const ToolRun exact = run_tool(with({"generate", "--max-tested", "199"}, run.args));
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, run.output);
}

namespace {

// The number of lines of the file, which must equal found of the run's closing line.
void expect_found_lines_saved(const ToolRun& r, const std::string& path) {
    const std::vector<std::string> closing = lines_of(r.err);
    ASSERT_EQ(closing.size(), 1u) << r.err;
    long long found = -1, tested = -1;
    ASSERT_EQ(std::sscanf(closing[0].c_str(), "found %lld, tested %lld", &found, &tested), 2);
    EXPECT_GT(tested, 0);
    EXPECT_EQ(static_cast<long long>(lines_of(file_text(path)).size()), found);
}

}  // namespace

// Ctrl-C, a service manager's SIGTERM and a closed terminal's SIGHUP all end the run, save
// what it found and exit with 128 + the signal's number; a second signal during the save
// changes nothing.
TEST(GenerateCommand, StopSignalsSaveWhatWasFound) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool repeated : {false, true}) {
            SCOPED_TRACE(std::to_string(signal_number) + (repeated ? ", repeated" : ""));
            const std::string path = temp_path("stopped.epd");
            ToolOptions options;
            options.signal = signal_number;
            options.signal_after_ms = 500;
            // Every millisecond until the tool ends, so some arrive while it saves a large file.
            options.signal_every_ms = repeated ? 1 : 0;
            // Far more than the run can find before the signal.
            const std::vector<std::string> args =
                repeated
                    ? std::vector<std::string>{"generate",  "--count", "100000000", "--depth", "1",
                                               "--threads", "2",       "--output",  path}
                    : std::vector<std::string>{"generate",  "--seed",    "3", "--count",
                                               "100000000", "--depth",   "3", "--material",
                                               "KQRBvKRN",  "--threads", "2", "--output",
                                               path};
            const ToolRun r = run_stopped(args, options);
            EXPECT_FALSE(r.signalled);
            EXPECT_EQ(r.status, 128 + signal_number);
            expect_found_lines_saved(r, path);
            std::remove(path.c_str());
        }
    }
}

// A run killed outright (SIGKILL) while it saves leaves the old file as it was; the next save
// to the target removes the temporary file it left.
TEST(GenerateCommand, KilledSaveLeavesTheOldFileAndTheNextSaveCleansUp) {
    std::string pattern = temp_path("killed.XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern, target = folder + "/out.epd";
    ToolOptions options;
    options.signal = SIGINT;  // ends the run, so that the save starts
    options.signal_after_ms = 300;
    options.then_signal = SIGKILL;
    options.then_when = [&target](pid_t pid) {
        return std::filesystem::exists(temporary_file_name(target, pid, 0));
    };
    // A busy machine may finish a short save between two looks for its temporary file; a
    // longer run gives a larger file and a longer save to kill.
    for (int attempt = 0; attempt < 5; ++attempt, options.signal_after_ms *= 2) {
        std::ofstream(target) << "old text\n";
        const ToolRun killed = run_tool_with(
            {"generate", "--count", "100000000", "--depth", "1", "--output", target}, options);
        if (!killed.signalled) continue;
        EXPECT_EQ(file_text(target), "old text\n");
        // The kill came while the temporary file stood.
        if (std::distance(std::filesystem::directory_iterator(folder), {}) == 2) break;
    }
    EXPECT_EQ(file_text(target), "old text\n");
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

    const ToolRun next = run_tool({"generate", "--seed", "1", "--output", target});
    EXPECT_EQ(next.status, 0) << next.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"out.epd"});
    std::filesystem::remove_all(folder);
}

// A folder on a 64 KB file system, mounted for the test where this user may; elsewhere a plain
// folder, with a limit on the size of the tool's files standing in for the full disk.
class SmallDisk : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = temp_path("disk.XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted) options.file_size_limit_kb = 64;
    }
    void TearDown() override {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
        std::filesystem::remove_all(folder);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        return found;
    }

    std::string folder;
    bool mounted = false;
    ToolOptions options;
};

// Two thousand positions take some 130 KB: the save fails half-way, an old file stays as it
// was, and no temporary file is left, also for a name of the greatest length, whose temporary
// file must have a shorter name.
TEST_F(SmallDisk, FailedSaveChangesNothing) {
    const std::vector<std::string> old_files = {"old.epd", std::string(251, 'o') + ".epd"};
    for (const std::string& name : old_files) std::ofstream(folder + "/" + name) << "old text\n";
    for (const std::string& name : {old_files[0], old_files[1], std::string("new.epd")}) {
        SCOPED_TRACE(name.substr(0, 8) + (mounted ? " on a small disk" : " with a size limit"));
        const ToolRun r = run_tool_with({"generate", "--seed", "1", "--depth", "1", "--count",
                                         "2000", "--output", folder + "/" + name},
                                        options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("Cannot write file"), std::string::npos) << r.err;
        for (const std::string& old_name : old_files) {
            const std::string text = file_text(folder + "/" + old_name);
            EXPECT_EQ(text.substr(0, 100), "old text\n") << text.size() << " bytes";
        }
        std::vector<std::string> left = names();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, old_files);
    }
}

// A named pipe that nobody reads is refused at the end of the run instead of waited on.
TEST(GenerateCommand, PipeWithoutReaderIsRefused) {
    const std::string pipe = temp_path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ToolOptions options;
    options.kill_after_ms = 20000;
    const ToolRun r = run_tool_with({"generate", "--seed", "1", "--output", pipe}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nobody reads"), std::string::npos) << r.err;
    std::remove(pipe.c_str());
}

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    const char* names;  // a word the message must contain
};

TEST(GenerateCommand, BadArgumentsAreRefusedWithOneLine) {
    const BadArguments rows[] = {
        {"unknown option", {"generate", "--colour", "white"}, "--colour"},
        {"progress every 0 seconds", {"generate", "--progress", "0"}, "--progress"},
        {"progress not a number", {"generate", "--progress", "often"}, "--progress"},
        {"depth 0", {"generate", "--depth", "0"}, "--depth"},
        {"depth 6", {"generate", "--depth", "6"}, "--depth must be a whole number from 1 to 5"},
        {"count not a number", {"generate", "--count", "ten"}, "--count"},
        {"count 0", {"generate", "--count", "0"}, "--count"},
        {"negative seed", {"generate", "--seed", "-1"}, "--seed"},
        {"seed beyond 32 bits", {"generate", "--seed", "4294967296"}, "--seed"},
        {"no threads", {"generate", "--threads", "0"}, "--threads"},
        {"max-tested not a number", {"generate", "--max-tested", "1e6"}, "--max-tested"},
        {"max-tested beyond its range",
         {"generate", "--max-tested", "1000000000000000001"},
         "from 1 to 1000000000000000000, not"},
        {"max-tested beyond 64 bits",
         {"generate", "--max-tested", "99999999999999999999999"},
         "from 1 to 1000000000000000000, not"},
        {"missing white king", {"generate", "--material", "QvK"}, "king"},
        {"missing black king", {"generate", "--material", "KQvQ"}, "king"},
        {"no v", {"generate", "--material", "KQK"}, "'v'"},
        {"letter that is no piece", {"generate", "--material", "KQXvK"}, "'X'"},
        {"lower-case letter", {"generate", "--material", "KqvK"}, "'q'"},
        {"too many queens", {"generate", "--material", "KQQQvK"}, "queens"},
        {"nine pawns", {"generate", "--material", "KvKPPPPPPPPP"}, "pawns"},
        {"mate in one without a check",
         {"generate", "--depth", "1", "--no-check-first"},
         "--no-check-first"},
        {"a lone white king", {"generate", "--material", "KvKQ"}, "never"},
        {"a lone white king, mate in 5",
         {"generate", "--material", "KvKQ", "--depth", "5"},
         "never"},
        {"a lone knight, mate in 4", {"generate", "--material", "KNvK", "--depth", "4"}, "never"},
        {"legal positions of too many promoted men",
         {"generate", "--legal", "--material", "KQQPPPPPPPPvK"},
         "--legal can never be met by this material: White's men need 1 promotion"},
        {"a folder as output file", {"generate", "--output", "."}, "folder"},
        {"unknown format", {"generate", "--format", "fen"}, "--format"},
        // An empty value is no value, and so not the default either.
        {"empty seed", {"generate", "--seed", ""}, "--seed needs a value"},
        {"empty threads", {"generate", "--threads", ""}, "--threads needs a value"},
        {"empty max-tested", {"generate", "--max-tested", ""}, "--max-tested needs a value"},
        {"empty shard",
         {"generate", "--shard", "", "--output", "/nonexistent-folder/x.shard"},
         "--shard needs a value"},
        {"empty output", {"generate", "--output", ""}, "--output needs a value"},
        // Joined to its option it must not take the next argument for its value.
        {"empty count joined", {"generate", "--count=", "5"}, "--count needs a value"},
        {"empty depth joined", {"generate", "--depth=", "--seed", "1"}, "--depth needs a value"},
        {"a missing output folder",
         {"generate", "--output", "/nonexistent-folder/x.epd"},
         "/nonexistent-folder/x.epd"},
    };
    for (const BadArguments& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun r = run_tool(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(row.names), std::string::npos) << r.err;
        // The set options change none of it, wherever they stand.
        std::vector<std::string> leading = row.args, trailing = row.args;
        leading.insert(leading.begin() + 1, {"--legal", "--distinct"});
        trailing.insert(trailing.end(), {"--distinct", "--legal"});
        for (const auto& args : {leading, trailing}) {
            const ToolRun again = run_tool(args);
            EXPECT_EQ(again.status, 2);
            EXPECT_EQ(again.out, "");
            EXPECT_EQ(again.err, r.err);
        }
    }
}

// A run at depth 5 whose material mates sooner finds nothing and ends by its --max-tested.
TEST(GenerateCommand, MoremoverRunThatFindsNothingEndsAtMaxTested) {
    const ToolRun r = run_tool(
        {"generate", "--seed", "1", "--depth", "5", "--material", "KQQvK", "--max-tested", "300"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "found 0, tested 300\n");
}

// The largest value a range names is taken, however many digits it has.
TEST(GenerateCommand, RangesTakeTheirBounds) {
    const ToolRun r = run_tool({"generate", "--seed", "1", "--max-tested", "1000000000000000000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "found 1, tested 20\n");
}

TEST(GenerateCommand, UnwritableOutputIsAnError) {
    const std::vector<std::string> args = {"generate", "--seed", "1", "--count", "5"};
    const ToolRun to_file = run_tool(with(args, {"--output", "/dev/full"}));
    EXPECT_EQ(to_file.status, 2);
    EXPECT_EQ(lines_of(to_file.err).size(), 1u) << to_file.err;
}

// A run far longer than the test ends at the first failed write, on a full disk as on a pipe
// whose reader has gone (with SIGPIPE ignored, as a shell may leave it).
TEST(GenerateCommand, StopsAtTheFirstFailedWrite) {
    const std::vector<std::string> endless = {"generate", "--count",   "100000000", "--depth",
                                              "1",        "--threads", "2"};
    ToolOptions full_disk, closed_pipe;
    full_disk.stdout_path = "/dev/full";
    closed_pipe.stdout_to_closed_pipe = true;
    for (const ToolOptions& options : {full_disk, closed_pipe}) {
        SCOPED_TRACE(options.stdout_to_closed_pipe ? "closed pipe" : "full disk");
        ToolOptions bounded = options;
        bounded.kill_after_ms = 20000;
        const ToolRun r = run_tool_with(endless, bounded);
        EXPECT_FALSE(r.signalled);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "vornisk-cli: generate: cannot write the output\n");
    }
}

namespace {

// A run of a few seconds, on any build: the sanitizers make the search many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* progress_bound = "40000";
#else
constexpr const char* progress_bound = "800000";
#endif
const std::vector<std::string> progress_run = {
    "--material", "KQRvKN", "--depth", "2",       "--seed",       "3",
    "--threads",  "2",      "--count", "1000000", "--max-tested", progress_bound};

}  // namespace

// Under a batch system or a pipe no terminal watches: --progress writes a line to standard
// error at the interval whatever it is, with the targets, the closing line still last and the
// problems unchanged.
TEST(GenerateCommand, ProgressLinesWhateverStandardErrorIs) {
    std::vector<std::string> args = {"generate"};
    args.insert(args.end(), progress_run.begin(), progress_run.end());
    const ToolRun plain = run_tool(args);
    args.insert(args.end(), {"--progress", "1"});
    const ToolRun watched = run_tool(args);
    EXPECT_EQ(watched.status, plain.status);
    EXPECT_EQ(watched.out, plain.out);
    const std::vector<std::string> lines = lines_of(watched.err);
    ASSERT_GE(lines.size(), 2u) << watched.err;
    EXPECT_EQ(lines.back(), lines_of(plain.err).back());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].rfind("generate: tested ", 0), 0u);
        EXPECT_NE(lines[i].find(std::string(" of ") + progress_bound + ", found "),
                  std::string::npos);
        EXPECT_NE(lines[i].find(" of 1000000, "), std::string::npos);
        EXPECT_NE(lines[i].find(" candidates/s"), std::string::npos);
        EXPECT_EQ(lines[i].find('\033'), std::string::npos);
        EXPECT_EQ(lines[i].find('\r'), std::string::npos);
    }
}

// On a terminal the line that keeps being rewritten shows the targets and, once it can be
// told, the time left.
TEST(GenerateCommand, TerminalProgressShowsTargetAndTimeLeft) {
    const std::string err = temp_path("terminal_progress.txt");
    std::string command = "script -qefc \"'" + std::string(VORNISK_CLI_PATH) + "' generate";
    for (const std::string& a : progress_run) command += " " + a;
    command += " >/dev/null\" /dev/null > '" + err + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()) == -1, false);
    const std::string shown = file_text(err);
    EXPECT_NE(shown.find("\rtested "), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(" of ") + progress_bound + ", found "), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" left\033[K"), std::string::npos) << shown;
    std::remove(err.c_str());
}

// The page of generate --format html is the one book writes of the same problems, on standard
// output as into a file, with --themes the themes under each caption.
TEST(GenerateCommand, HtmlIsTheBookPageOfItsProblems) {
    const std::vector<std::string> run = {"generate", "--count", "4", "--seed",
                                          "7",        "--depth", "2", "--material",
                                          "KQRvKN",   "--themes"};
    const ToolRun epd = run_tool(run);
    ASSERT_EQ(epd.status, 0) << epd.err;
    std::vector<std::string> html_run = run;
    html_run.insert(html_run.end(), {"--format", "html"});
    const ToolRun html = run_tool(html_run);
    ASSERT_EQ(html.status, 0) << html.err;
    const std::string page = temp_path("book-of-generate.html");
    const ToolRun book = run_tool({"book", "--output", page}, epd.out);
    ASSERT_EQ(book.status, 0) << book.err;
    EXPECT_EQ(html.out, file_text(page));
    EXPECT_NE(html.out.find("<p class=\"themes\">mateIn2"), std::string::npos);
    html_run.insert(html_run.end(), {"--output", page});
    ASSERT_EQ(run_tool(html_run).status, 0);
    EXPECT_EQ(html.out, file_text(page));
    std::remove(page.c_str());
}
