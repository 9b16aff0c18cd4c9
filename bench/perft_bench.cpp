// Perft speed of the chess core: generation, make, the legality test and unmake at every node,
// the last ply included. Reported as nodes (leaves) per second, one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/perft.h"
#include "core/tables.h"
#include "notation/fen.h"
#include "run_benchmarks.h"

namespace {

struct PerftCase {
    const char* name;
    const char* fen;
};

// Castling-free positions first; the second is Kiwipete with its castling rights removed, the
// third has three pawns a side one step from promotion. Then Kiwipete and the start position
// with their rights.
const PerftCase cases[] = {
    {"cpw3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -"},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -"},
    {"kiwipete KQkq", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"start KQkq", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
};

void perft_bench(benchmark::State& state) {
    const PerftCase& c = cases[state.range(0)];
    const int depth = static_cast<int>(state.range(1));
    Position position;
    std::string error;
    if (!read_fen(c.fen, position, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(std::string(c.name) + " depth " + std::to_string(depth));
    std::uint64_t nodes = 0, total = 0;
    for (auto _ : state) {
        nodes = perft(position, depth);
        benchmark::DoNotOptimize(nodes);
        total += nodes;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // Leaves of every iteration over the total time.
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(perft_bench)
    ->ArgNames({"position", "depth"})
    ->Args({0, 5})
    ->Args({0, 6})
    ->Args({1, 4})
    ->Args({1, 5})
    ->Args({2, 5})
    ->Args({2, 6})
    ->Args({3, 4})
    ->Args({4, 5})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::size_t line_tables =
        sizeof rank_attacks + sizeof file_attacks + sizeof a1h8_attacks + sizeof a8h1_attacks;
    const std::size_t small_tables =
        sizeof square_bit + sizeof square_clear + sizeof rank_mask + sizeof file_mask +
        sizeof king_attacks + sizeof knight_attacks + sizeof white_pawn_attackers +
        sizeof black_pawn_attackers + sizeof a1h8_length_mask + sizeof a8h1_length_mask +
        sizeof a1h8_line + sizeof a8h1_line + sizeof rook_rays + sizeof bishop_rays +
        sizeof queen_rays + sizeof a1h8_index + sizeof a8h1_index + sizeof r90_set +
        sizeof r90_clear + sizeof a1h8_set + sizeof a1h8_clear + sizeof a8h1_set +
        sizeof a8h1_clear + sizeof r90_order + sizeof a1h8_order + sizeof a8h1_order +
        sizeof r90_index + sizeof a1h8_length + sizeof a8h1_length + sizeof a1h8_shift +
        sizeof a8h1_shift;
    benchmark::AddCustomContext("line_table_bytes", std::to_string(line_tables));
    benchmark::AddCustomContext("other_table_bytes", std::to_string(small_tables));
    return run_benchmarks(argc, argv);
}
