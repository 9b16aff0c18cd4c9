#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "core/tables.h"
#include "generate/candidate_checks.h"
#include "generate/distinct.h"
#include "generate/material.h"
#include "generate/parallel_run.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "problem/exact_mate.h"
#include "problem/legality.h"
#include "run_benchmarks.h"

// What generate --distinct and --legal cost: candidates per second on KQRvKR mate in 2
// without and with both, through the run driver and on one thread, and the time of one
// legality test and one board key on their own, measured on every candidate (a run makes them
// only on the positions the search accepts).

namespace {

const PieceCounts kqr_v_kr = material("KQRvKR");
constexpr long long candidates_per_run = 5000;

// Each iteration is one run continuing the sequence; the boards --distinct keeps live for the
// whole benchmark, as they do through one long run.
void Run(benchmark::State& state, bool with_options) {
    SearchPool pool(static_cast<int>(state.range(0)));
    RunSetup setup;
    setup.counts = kqr_v_kr;
    setup.depth = 2;
    setup.requested = std::numeric_limits<long long>::max();
    setup.max_tested = candidates_per_run;
    setup.random_start = 20240601;
    RunHooks hooks;
    if (with_options) {
        hooks.check = legal_positions_check();
        hooks.admit = distinct_boards_step();
    }
    long long tested = 0, found = 0;
    for (auto _ : state) {
        const RunResult result = pool.run(setup, hooks);
        setup.random_start = result.random_end;
        tested += result.tested;
        found += result.found;
    }
    state.SetItemsProcessed(tested);
    state.counters["found"] = static_cast<double>(found);
}

// The same work on one thread without the driver: draw, search, and for an accepted position
// what the two options add (the legality test on the search thread; board text, key and set
// in the acceptance step). CPU time on one thread shows the difference through the noise of
// a busy machine better than a run on several.
void OneThread(benchmark::State& state, bool with_options) {
    std::uint32_t random_state = 20240601;
    Position position;
    SearchContext context;
    const CandidateCheck check = legal_positions_check();
    const AcceptanceStep admit = distinct_boards_step();
    char board_text[fen_text_capacity];
    long long found = 0;
    for (auto _ : state) {
        random_position(position, kqr_v_kr, 0, random_state);
        if (test_exact_mate(position, 3, context).verdict != MateVerdict::exact) continue;
        if (with_options) {
            SearchedCandidate searched{position, context.solution_text, nullptr};
            if (!check(searched)) continue;
            AcceptedCandidate candidate;
            write_fen(position, board_text);
            candidate.board_text = board_text;
            if (!admit(candidate)) continue;
        }
        ++found;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = static_cast<double>(found);
}

// Candidates drawn beforehand, so that only the test itself is timed.
const std::vector<Position>& candidates() {
    static const std::vector<Position> drawn = [] {
        std::uint32_t random_state = 20240601;
        std::vector<Position> positions(4096);
        for (Position& p : positions) random_position(p, kqr_v_kr, 0, random_state);
        return positions;
    }();
    return drawn;
}

// What the options add for one position the search accepted: the legality test, and in the
// acceptance step the board read back, its key and the set. Each pass admits 4096 accepted
// positions into a fresh set.
void AcceptedWork(benchmark::State& state) {
    static const std::vector<AcceptedCandidate> accepted = [] {
        std::uint32_t random_state = 20240601;
        std::vector<AcceptedCandidate> list;
        Position p;
        SearchContext context;
        char text[fen_text_capacity];
        while (list.size() < 4096) {
            random_position(p, kqr_v_kr, 0, random_state);
            if (test_exact_mate(p, 3, context).verdict != MateVerdict::exact) continue;
            AcceptedCandidate c;
            write_fen(p, text);
            c.board_text = text;
            c.key_moves = context.solution_text;
            list.push_back(c);
        }
        return list;
    }();
    std::vector<Position> positions(accepted.size());
    for (std::size_t i = 0; i < accepted.size(); ++i) {
        std::string error;
        read_fen(accepted[i].board_text, positions[i], error);
    }
    const CandidateCheck check = legal_positions_check();
    for (auto _ : state) {
        state.PauseTiming();
        const AcceptanceStep admit = distinct_boards_step();
        state.ResumeTiming();
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            SearchedCandidate searched{positions[i], accepted[i].key_moves, nullptr};
            if (check(searched)) benchmark::DoNotOptimize(admit(accepted[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(accepted.size()));
}

void LegalityTest(benchmark::State& state) {
    const std::vector<Position>& positions = candidates();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(check_legality(positions[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}

void CanonicalKey(benchmark::State& state) {
    const std::vector<Position>& positions = candidates();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(canonical_key(positions[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(Run, plain, false)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, legal_distinct, true)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// A fixed number of candidates, so that an instruction count (valgrind --tool=cachegrind)
// compares the same work.
BENCHMARK_CAPTURE(OneThread, plain, false)->Iterations(20000);
BENCHMARK_CAPTURE(OneThread, legal_distinct, true)->Iterations(20000);
BENCHMARK(AcceptedWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(LegalityTest);
BENCHMARK(CanonicalKey);

int main(int argc, char** argv) {
    return run_benchmarks(argc, argv);
}
