#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "generate/material.h"
#include "generate/parallel_run.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "tests/support/brute_force.h"

namespace {

struct Accepted {
    const char* board;
    const char* keys;
};

struct GoldenRun {
    const char* name;
    std::uint32_t seed;
    PieceCounts counts;
    bool no_seventh_rank_pawns;
    int n;
    std::vector<Accepted> accepted;
};

// Whole runs from a fixed seed through the run driver, as the dialog and the command line run
// them, until the count is reached. The lists were produced by these runs, then checked against the
// plain mate finder below and, for some, by hand: in 8/8/8/8/5K2/5Q2/8/6k1, 1.Qe2 leaves Black only
// Kh1, 2.Kg3 only Kg1, and 3.Qe1 mates (the g3 king covers f2, g2 and h2). Any change here changes
// what the tool produces and must be explained in the commit, whose last line says so: "Output
// changes: ...".
const GoldenRun golden_runs[] = {
    {"KQRvKN mate in two",
     1999,
     material("KQRvKN"),
     0,
     2,
     {{"k3n2R/7K/8/4Q3/8/8/8/8 w - -", "Qe7 Qg7"},
      {"8/8/7R/8/6K1/8/2Q3n1/6k1 w - -", "Kg3"},
      {"2n5/8/8/2K1R3/7k/8/8/6Q1 w - -", "Re8 Rg5 Re2 Qg6"},
      {"8/7R/5Q2/4n3/8/8/1K6/3k4 w - -", "Qxe5"},
      {"8/k6n/6RQ/8/8/8/8/K7 w - -", "Qxh7+"}}},
    {"KQvK mate in three",
     1999,
     material("KQvK"),
     0,
     3,
     {{"8/8/3Q4/8/8/3K4/1k6/8 w - -", "Qb8+ Qb6+ Qb4+"},
      {"8/8/8/8/5K2/5Q2/8/6k1 w - -", "Qe2"},
      {"k7/4Q3/8/8/2K5/8/8/8 w - -", "Kb5 Kc5 Kd5"}}},
    {"KRBPPvKP mate in two, no pawns on the seventh",
     1999,
     material("KRBPPvKP"),
     1,
     2,
     {{"8/8/1P4p1/8/1PK5/8/B5R1/k7 w - -", "Kb3"},
      {"2R5/k1K5/4B3/p7/8/8/P5P1/8 w - -", "a4"},
      {"8/6p1/8/8/2K5/2R4P/B5P1/k7 w - -", "Kb3"},
      {"2B5/8/5K2/P4p2/1P5k/1R6/8/8 w - -", "Kxf5 Bxf5"}}},
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

TEST(GoldenRun, FixedSeedRuns) {
    for (const int threads : {1, 3}) {
        SearchPool pool(threads);
        for (const auto& run : golden_runs) {
            SCOPED_TRACE(std::string(run.name) + ", threads " + std::to_string(threads));
            RunSetup setup;
            setup.counts = run.counts;
            setup.depth = run.n;
            setup.no_seventh_rank_pawns = run.no_seventh_rank_pawns;
            setup.requested = static_cast<long long>(run.accepted.size());
            setup.random_start = run.seed;
            std::vector<Problem> problems;
            RunHooks hooks;
            hooks.on_accepted = [&](const AcceptedCandidate& c) { problems.push_back(c); };
            const RunResult result = pool.run(setup, hooks);

            EXPECT_TRUE(result.complete);
            ASSERT_EQ(problems.size(), run.accepted.size());
            for (std::size_t i = 0; i < run.accepted.size(); ++i) {
                EXPECT_EQ(problems[i].board_text, run.accepted[i].board);
                EXPECT_EQ(problems[i].key_moves, run.accepted[i].keys);
            }
        }
    }
}

// The plain mate finder's view of the same positions: no mate in fewer moves, and each key
// forces mate in n. At n = 2 the keys are exactly the moves that force it; at n = 3 the
// system's rule may leave out a key whose play has short lines.
TEST(GoldenRun, KeysAgreeWithPlainMateFinder) {
    for (const auto& run : golden_runs) {
        for (const auto& accepted : run.accepted) {
            SCOPED_TRACE(accepted.board);
            Position position;
            std::string error;
            ASSERT_TRUE(read_fen(accepted.board, position, error)) << error;
            EXPECT_FALSE(brute_force::forces_mate_within(position, run.n - 1));
            std::vector<std::string> forcing;
            for (Move m : brute_force::keys_within(position, run.n))
                forcing.push_back(write_system_move(m, position));
            const std::vector<std::string> keys = words(accepted.keys);
            if (run.n <= 2) {
                EXPECT_EQ(keys, forcing);
            } else {
                for (const auto& key : keys)
                    EXPECT_NE(std::find(forcing.begin(), forcing.end(), key), forcing.end()) << key;
            }
        }
    }
}

}  // namespace
