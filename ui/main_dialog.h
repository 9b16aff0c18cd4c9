#pragma once

#include <QDialog>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/types.h"
#include "generate/parallel_run.h"
#include "generate/settings.h"
#include "notation/problem.h"
#include "ui/batch_worker.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
struct DiagramWindow;

// Most positions one run may ask for; a larger number typed in the box is cut down to it.
constexpr int max_positions = 100000;

// Period of the timer that drives a run.
constexpr int tick_interval_ms = 25;

// The window itself: Escape and closing the window end the program like Exit.
class DialogWindow : public QDialog {
  public:
    std::function<void()> on_reject;
    void reject() override;
};

// One column of the piece grid: the count display and its two buttons.
struct CountControls {
    QLabel* count = nullptr;
    QPushButton* less = nullptr;
    QPushButton* more = nullptr;
};

// The columns of the piece grid, left to right.
constexpr std::array<PieceCode, 5> grid_pieces = {queen, rook, knight, bishop, pawn};

// What the dialog keeps of a run: its progress and the problems it has shown. The dialog
// owns one; the run driver's results advance found and tested.
struct GenerationState {
    bool running = false;
    int requested = 0;
    int found = 0;
    int tested = 0;
    int run_depth = 0;  // N of the last run started, 0 before any run
    // The classic generator's state where the next run starts: each run goes on from where the
    // one before left it. Empty until the first run, which seeds it from the calendar time in
    // seconds (a test sets it to a seed of its own instead).
    std::optional<std::uint32_t> random_state;
    // The accepted problems in list order, each key-move text kept whole.
    std::vector<Problem> problems;
};

// The settings the dialog's controls give and the state of its runs. The commands write them
// (the count buttons at any time, Generate the rest); the tick advances found and tested
// from what the run hands over.
struct DialogState {
    PieceCounts piece_counts = default_piece_counts;
    // The check boxes as the last Generate found them.
    bool no_check_first = false;
    bool no_capture_first = false;
    bool one_solution_only = false;
    bool no_seventh_rank_pawns = false;
    int mate_depth = 2;  // 1..3
    GenerationState generation_state;
    // How many of the list's problems the last successful save since Generate wrote; the rest
    // would be lost on leaving.
    std::size_t saved_problems = 0;
};

// The main dialog: its widgets, its settings and runs, and the bookkeeping of the timer-driven
// run.
struct MainDialog {
    DialogWindow* window = nullptr;
    QListWidget* list = nullptr;
    QPushButton* exit = nullptr;
    QPushButton* save = nullptr;
    QPushButton* abort = nullptr;
    QPushButton* generate = nullptr;
    QPushButton* depth = nullptr;
    QCheckBox* no_check_first = nullptr;
    QCheckBox* no_capture_first = nullptr;
    QCheckBox* one_solution_only = nullptr;
    QCheckBox* no_seventh_rank_pawns = nullptr;
    QLineEdit* positions = nullptr;
    QLabel* tested = nullptr;
    QLabel* found = nullptr;
    std::array<CountControls, 5> white;  // in grid_pieces order
    std::array<CountControls, 5> black;
    QTimer* timer = nullptr;

    DialogState state;

    // Ends the program with the given code; QCoreApplication::exit unless a test records it.
    std::function<void(int)> quit;

    // A run goes on the generation driver's threads (one drawing and collecting, the pool
    // searching) and the tick only shows how far it has come. search_threads is read when
    // the first run starts.
    int search_threads = default_search_threads();
    BatchWorker worker;
    // Tests drive the ticks themselves: with this set, a tick first waits (a few seconds at
    // most) until the run has moved on, so that each tick of a loop shows progress.
    bool tick_waits_for_run = false;

    // The board diagram of the selected list entry, made on the first selection.
    std::unique_ptr<DiagramWindow> diagram;

    MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;
    // Stops a run in progress, then destroys the window.
    ~MainDialog();
};

// Creates the dialog with every control, puts it in its fresh-start state (empty list,
// counters at 0, the default counts, no text on the save button, "1" positions) and
// starts the timer. The window is not shown.
// Besides generating and saving: selecting a list entry shows it in the diagram window; Ctrl+C on
// the list copies the selected entry's EPD line, and an entry's context menu offers "Copy EPD",
// "Copy FEN" and "Show Diagram"; Save writes PGN games when the chosen name ends in ".pgn"
// and a workbook PDF when it ends in ".pdf"; Generate refuses settings that can never give a
// problem, with a message box saying why. Exit, Escape and closing the window first ask
// whether to discard the problems not saved since the last Generate, if any; Enter in the
// number box or the list ends nothing. The title bar says whether the last run is running,
// finished or aborted.
std::unique_ptr<MainDialog> build_main_dialog();

// One timer tick: takes what the run has found since the last tick into the list and the
// counters, ends the run when every wanted position is shown (or it was aborted), and applies
// the floor rule to the number of positions.
void timer_tick(MainDialog& d);

// Waits until the run in progress, if any, has ended on its own (every wanted position found),
// then ticks until the dialog shows it. For tests and previews.
void wait_for_run(MainDialog& d);

// Writes the ten editable entries of counts into the count displays.
void show_counts(MainDialog& d, const PieceCounts& counts);

// The number-of-positions box read as an unsigned number: 0 for empty, non-numeric or
// out-of-range text.
unsigned read_positions(const MainDialog& d);
