#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "generate/material.h"
#include "generate/parallel_run.h"
#include "notation/epd.h"
#include "render/board_drawing.h"
#include "render/workbook.h"
#include "run_benchmarks.h"

// Time for what vornisk-cli book does with 1,000 EPD lines, on one thread: read and check
// every line (its mate, its solution), then draw the PDF (diagrams, captions, solutions).

namespace {

// count EPD lines as generate writes them, from a fixed seed.
std::vector<std::string> generated_lines(const char* signature, int depth, int count) {
    RunSetup setup;
    setup.counts = material(signature);
    setup.depth = depth;
    setup.requested = count;
    setup.random_start = 20261224;
    std::vector<Problem> problems;
    RunHooks hooks;
    hooks.on_accepted = [&](const AcceptedCandidate& c) { problems.push_back(c); };
    SearchPool(1).run(setup, hooks);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < problems.size(); ++i)
        lines.push_back(epd_record(problems[i], depth, static_cast<int>(i) + 1));
    return lines;
}

// 1,000 lines: 700 mates in two and 300 in three, with a rook and knight on the board.
const std::vector<std::string>& thousand_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> all = generated_lines("KQRvKN", 2, 700);
        const std::vector<std::string> threes = generated_lines("KQRvKN", 3, 300);
        all.insert(all.end(), threes.begin(), threes.end());
        return all;
    }();
    return lines;
}

void workbook(benchmark::State& state, SolutionDetail detail) {
    const std::vector<std::string>& lines = thousand_lines();
    ensure_drawing_application();
    WorkbookLayout layout;
    layout.solutions = detail;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<WorkbookProblem> problems;
        for (const std::string& line : lines) {
            WorkbookProblem p;
            std::string error;
            if (!read_workbook_problem(line, p, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            problems.push_back(std::move(p));
        }
        const QByteArray pdf = write_workbook(problems, layout);
        bytes = static_cast<std::size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["problems"] = static_cast<double>(lines.size());
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(workbook, Thousand_ShortSolutions, SolutionDetail::main_lines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(workbook, Thousand_FullSolutions, SolutionDetail::every_line)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    return run_benchmarks(argc, argv);
}
