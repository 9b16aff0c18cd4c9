// The diagram window's time to show a selected problem: its board, EPD line, analysis (themes,
// threat, tries) and solution, as show_problem does when the list's selection moves.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/tables.h"
#include "notation/fen.h"
#include "problem/directmate.h"
#include "run_benchmarks.h"
#include "ui/diagram.h"

namespace {

struct Shown {
    const char* name;
    const char* board_text;
    const char* keys;
    int depth;
};

const Shown problems[] = {
    {"Healey1861_3", "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", "Rh1", 3},
    {"Morphy_2", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", "Ra6", 2},
};

// Each time with the solver's table emptied, as after a run or another problem's analysis:
// what the window learnt from showing the problem before would flatter the figure.
void show(benchmark::State& state, const Shown& problem) {
    std::unique_ptr<DiagramWindow> d = build_diagram_window();
    Position other;
    std::string error;
    read_fen("k7/8/1K6/8/8/8/8/7Q w - -", other, error);
    for (auto _ : state) {
        state.PauseTiming();
        solve_directmate(other, 1);
        state.ResumeTiming();
        show_problem(*d, problem.board_text, problem.keys, problem.depth, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Shown& p : problems)
        benchmark::RegisterBenchmark(p.name, show, p)->Unit(benchmark::kMillisecond);
    return run_benchmarks(argc, argv);
}
