#include <benchmark/benchmark.h>

#include "core/tables.h"
#include "generate/material.h"
#include "generate/random_position.h"
#include "problem/exact_mate.h"
#include "run_benchmarks.h"

namespace {

const PieceCounts kq_v_k = material("KQvK");
const PieceCounts kqrb_v_krn = material("KQRBvKRN");

// Candidates per second as a run makes them: a random placement, then the exact-mate test.
void candidates(benchmark::State& state, const PieceCounts& counts) {
    const int n = static_cast<int>(state.range(0));
    std::uint32_t random_state = 20240601;
    Position position;
    SearchContext context;
    long accepted = 0;
    for (auto _ : state) {
        random_position(position, counts, 0, random_state);
        accepted += test_exact_mate(position, 2 * n - 1, context).verdict == MateVerdict::exact;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["accepted"] =
        benchmark::Counter(static_cast<double>(accepted), benchmark::Counter::kIsRate);
}

void KQvK(benchmark::State& state) {
    candidates(state, kq_v_k);
}
void KQRBvKRN(benchmark::State& state) {
    candidates(state, kqrb_v_krn);
}

BENCHMARK(KQvK)->DenseRange(1, 3)->ArgName("N");
BENCHMARK(KQRBvKRN)->DenseRange(1, 3)->ArgName("N");

}  // namespace

int main(int argc, char** argv) {
    return run_benchmarks(argc, argv);
}
