// The diagram window's time to show a selected problem: its board, EPD line, analysis (themes,
// threat, tries) and solution, as show_problem does when the list's selection moves; and its
// time to answer a move played on the board, right (the defence chosen) or wrong (its
// refutation found).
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

// Empties the solver's table the way a solve of another problem does.
void empty_solver_table() {
    static Position other = [] {
        Position p;
        std::string error;
        read_fen("k7/8/1K6/8/8/8/8/7Q w - -", p, error);
        return p;
    }();
    solve_directmate(other, 1);
}

// Each time with the solver's table emptied, as after a run or another problem's analysis:
// what the window learnt from showing the problem before would flatter the figure.
void show(benchmark::State& state, const Shown& problem) {
    std::unique_ptr<DiagramWindow> d = build_diagram_window();
    for (auto _ : state) {
        state.PauseTiming();
        empty_solver_table();
        state.ResumeTiming();
        show_problem(*d, problem.board_text, problem.keys, problem.depth, 1);
    }
}

struct Played {
    const char* name;
    const char* board_text;
    int depth;
    Square from, to;
};

// Squares as the board numbers them: a8 = 0 ... h1 = 63.
constexpr Square at(char file, char rank) {
    return (8 - (rank - '0')) * 8 + (file - 'a');
}

const Played moves[] = {
    {"Healey1861_3/key", "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", 3, at('f', '3'),
     at('h', '3')},
    {"Healey1861_3/wrong", "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -", 3, at('g', '6'),
     at('g', '7')},
    {"Mate5/key", "k7/2r5/p7/2Q5/8/5K2/8/7N w - -", 5, at('c', '5'), at('c', '7')},
    {"Mate5/wrong", "k7/2r5/p7/2Q5/8/5K2/8/7N w - -", 5, at('h', '1'), at('g', '3')},
};

// Each time just after the problem is shown, as when a person plays its first move: the table
// holds what the window's analysis learnt, nothing more.
void answer(benchmark::State& state, const Played& played) {
    std::unique_ptr<DiagramWindow> d = build_diagram_window();
    for (auto _ : state) {
        state.PauseTiming();
        empty_solver_table();
        show_problem(*d, played.board_text, "", played.depth, 1);
        state.ResumeTiming();
        d->board->on_move(played.from, played.to);
    }
    if (d->play.shown.empty()) state.SkipWithError("the move was not played");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Shown& p : problems)
        benchmark::RegisterBenchmark(p.name, show, p)->Unit(benchmark::kMillisecond);
    for (const Played& m : moves)
        // A fixed count: each one first shows the problem, outside the timing.
        benchmark::RegisterBenchmark(m.name, answer, m)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    return run_benchmarks(argc, argv);
}
