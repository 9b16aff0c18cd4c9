#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

#include "core/tables.h"
#include "generate/material.h"
#include "generate/parallel_run.h"
#include "generate/random_position.h"
#include "problem/exact_mate.h"
#include "run_benchmarks.h"

// Candidates per second of a batch generation run: the plain one-thread loop (draw, then
// search, nothing else), and the run driver with 1, 2, 4, 8 threads and one per core, on the
// materials whose scaling matters most: a cheap mate in 1, a cheap mate in 2 and a mate in 3.
// Draw is placing and loading one candidate (a search thread's share of drawing), Skip what
// the driver's calling thread does per candidate: find where the next one starts.

namespace {

struct Material {
    const char* name;
    PieceCounts counts;
    int depth;
    // About a tenth of a second on one thread, more for the mate in 3, whose searches vary
    // so much that a short run ends waiting for its slowest one.
    long long candidates_per_run;
};

const Material materials[] = {
    {"KRRvKN/N:1", material("KRRvKN"), 1, 100000},
    {"KQvK/N:2", material("KQvK"), 2, 5000},
    {"KQRvKR/N:3", material("KQRvKR"), 3, 2000},
};

void one_thread(benchmark::State& state, const Material& m) {
    const int plies = 2 * m.depth - 1;
    std::uint32_t random_state = 20240601;
    Position position;
    SearchContext context;
    for (auto _ : state) {
        random_position(position, m.counts, 0, random_state);
        benchmark::DoNotOptimize(test_exact_mate(position, plies, context));
    }
    state.SetItemsProcessed(state.iterations());
}

// Each iteration is one run of candidates_per_run candidates, continuing the sequence where
// the last one stopped; the pool lives for the whole benchmark, as it does in a program.
void driver(benchmark::State& state, const Material& m) {
    SearchPool pool(static_cast<int>(state.range(0)));
    RunSetup setup;
    setup.counts = m.counts;
    setup.depth = m.depth;
    setup.requested = std::numeric_limits<long long>::max();
    setup.max_tested = m.candidates_per_run;
    setup.random_start = 20240601;
    long long tested = 0;
    for (auto _ : state) {
        const RunResult result = pool.run(setup, RunHooks{});
        setup.random_start = result.random_end;
        tested += result.tested;
    }
    state.SetItemsProcessed(tested);
}

void Draw(benchmark::State& state, const Material& m) {
    std::uint32_t random_state = 20240601;
    Position position;
    for (auto _ : state) {
        random_position(position, m.counts, 0, random_state);
        benchmark::DoNotOptimize(position);
    }
    state.SetItemsProcessed(state.iterations());
}

void Skip(benchmark::State& state, const Material& m) {
    std::uint32_t random = 20240601;
    const CandidateSkipper skipper(m.counts, 0);
    for (auto _ : state) {
        skipper.skip(random);
        benchmark::DoNotOptimize(random);
    }
    state.SetItemsProcessed(state.iterations());
}

void register_all() {
    for (const Material& m : materials) {
        benchmark::RegisterBenchmark((std::string("OneThread/") + m.name).c_str(), one_thread, m);
        auto* b =
            benchmark::RegisterBenchmark((std::string("Driver/") + m.name).c_str(), driver, m);
        b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8);
        if (default_search_threads() > 8) b->Arg(default_search_threads());
        b->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Draw/") + m.name).c_str(), Draw, m);
        benchmark::RegisterBenchmark((std::string("Skip/") + m.name).c_str(), Skip, m);
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    return run_benchmarks(argc, argv);
}
