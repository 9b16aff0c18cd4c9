#include <benchmark/benchmark.h>

#include <string>

#include "core/tables.h"
#include "notation/fen.h"
#include "problem/analysis.h"
#include "problem/directmate.h"
#include "run_benchmarks.h"

// Time to solve one problem completely with the composers' rule on one thread: the shortest
// mate and every key, or the proof that there is none; then the same with its analysis (tries,
// threat and themes) on top.

namespace {

struct BenchProblem {
    const char* name;
    const char* fen;
    int n;
};

const BenchProblem problems[] = {
    {"Healey1861_3", "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", 3},
    {"Loyd1860_3", "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -", 3},
    {"Bull1923_3", "7n/1p2N1K1/n2Qp3/6N1/2k3p1/8/8/1R6 w - -", 3},
    {"Rutberg_3", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3},
    {"Williams1904_3", "k7/P6Q/8/8/8/8/p6p/K6R w - -", 3},
    {"Morphy_2", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2},
    // The slowest of 400 random placements of 24 men (seed 5), a mate in 2 with three keys
    // among 50 first moves to refute at depth 3.
    {"Random24MenWorst_3", "5n2/1p2P1pq/rrPBkN1P/n2p1b2/2R2Q2/N3P3/1p2K2R/4B2b w - -", 3},
    {"KiwipeteNoMateIn3", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -", 3},
};

// The whole solve, or with with_analysis its analysis as well.
void solve(benchmark::State& state, const BenchProblem& problem, bool with_analysis) {
    Position position;
    std::string error;
    if (!read_fen(problem.fen, position, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (with_analysis)
            benchmark::DoNotOptimize(analyse_problem(position, problem.n, true));
        else
            benchmark::DoNotOptimize(solve_directmate(position, problem.n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const BenchProblem& p : problems)
        benchmark::RegisterBenchmark(p.name, solve, p, false)->Unit(benchmark::kMillisecond);
    for (const BenchProblem& p : problems)
        benchmark::RegisterBenchmark((std::string("Analyse/") + p.name).c_str(), solve, p, true)
            ->Unit(benchmark::kMillisecond);
    return run_benchmarks(argc, argv);
}
