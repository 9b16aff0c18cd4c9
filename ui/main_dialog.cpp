#include "ui/main_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "notation/epd.h"
#include "notation/text_file.h"
#include "problem/problem_game.h"
#include "problem/solution_lines.h"
#include "render/workbook.h"
#include "ui/diagram.h"
#include "ui/dialog_parts.h"
#include "ui/platform_dialogs.h"
#include "web/web_page.h"

// The commands of the dialog's buttons and what they show (the counts, the depth, the number
// of positions), and the tick that shows what a run has found.

void DialogWindow::reject() {
    if (on_reject) on_reject();
}

namespace {

// What one tick adds to the list at most, so that it stays short even when a run finds
// thousands of problems a second.
constexpr std::size_t entries_per_tick = 2048;

int count_index(Side side, PieceCode piece) {
    return (side == white ? piece : -piece) + 6;
}
int count_bound(PieceCode piece) {
    return piece_count_limit(piece);
}

// The box's text read as an unsigned number: the decimal number, or 0 when the text is
// empty, holds anything but digits (blanks around it aside) or does not fit.
unsigned read_unsigned(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return 0;
    for (QChar c : digits)
        if (c < '0' || c > '9') return 0;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    if (!ok || value > std::numeric_limits<unsigned>::max()) return 0;
    return static_cast<unsigned>(value);
}

// The problems in the list that no save has written since the last Generate.
std::size_t unsaved_problems(const MainDialog& d) {
    return d.state.generation_state.problems.size() - d.state.saved_problems;
}

// Exit, Escape and closing the window: the program ends, unless problems would be lost and
// the user keeps them.
void end_program(MainDialog& d) {
    const bool ticking = d.timer->isActive();
    d.timer->stop();
    if (const std::size_t unsaved = unsaved_problems(d); unsaved > 0) {
        // The list holds still while the question is open, so that it counts what would be
        // lost; a run goes on meanwhile and shows what it found once the dialog ticks again.
        const QString question = unsaved == 1
                                     ? QString("Discard 1 unsaved position?")
                                     : QString("Discard %1 unsaved positions?").arg(unsaved);
        if (!ask_question(d.window, question, "Unsaved Positions")) {
            if (ticking) d.timer->start();
            return;
        }
    }
    d.quit(2);
}

// The title bar says how the last run stands: running, finished or aborted.
void show_run_status(MainDialog& d, const char* status) {
    d.window->setWindowTitle(QString("Vornisk \u2014 %1").arg(status));
}

// The number of positions the box asks for, cut down to max_positions, which the box then
// shows.
unsigned positions_within_bound(MainDialog& d) {
    unsigned wanted = read_positions(d);
    if (wanted > static_cast<unsigned>(max_positions)) {
        wanted = max_positions;
        d.positions->setText(QString::number(wanted));
    }
    return wanted;
}

// The counts and filters as the displays and check boxes show them.
PieceCounts shown_counts(const MainDialog& d) {
    PieceCounts counts{};
    for (Side side : {black, white}) {
        const auto& column = side == white ? d.white : d.black;
        for (std::size_t i = 0; i < grid_pieces.size(); ++i)
            counts[count_index(side, grid_pieces[i])] =
                static_cast<int>(read_unsigned(column[i].count->text()));
    }
    counts[count_index(white, king)] = 1;
    counts[count_index(black, king)] = 1;
    return counts;
}

// The run the controls ask for: the counts shown, the depth button's N, the four boxes.
RunSettings shown_settings(const MainDialog& d) {
    RunSettings settings;
    settings.counts = shown_counts(d);
    settings.depth = d.state.mate_depth;
    settings.filters = {d.no_check_first->isChecked(), d.no_capture_first->isChecked(),
                        d.one_solution_only->isChecked()};
    settings.no_seventh_rank_pawns = d.no_seventh_rank_pawns->isChecked();
    return settings;
}

// Settings that can never succeed would run forever: they are refused with the reason, by
// the rule the command line's generate applies.
bool refuse_hopeless_run(MainDialog& d, const RunSettings& settings) {
    QString why;
    switch (hopeless_run(settings)) {
        case HopelessRun::no:
            return false;
        case HopelessRun::mate_in_one_without_check:
            why =
                "Every key move of a mate in one gives check, so with \"First Move Cannot Give "
                "Check\" no position can ever be found.";
            break;
        case HopelessRun::material_cannot_mate:
            why = "White's pieces can never give mate, so no position can ever be found.";
            break;
    }
    show_message(d.window, why, "Cannot Generate");
    return true;
}

// The settings of the next run as the dialog holds them.
RunSettings current_settings(const DialogState& s) {
    return {s.piece_counts, s.mate_depth,
            KeyMoveFilters{s.no_check_first, s.no_capture_first, s.one_solution_only},
            s.no_seventh_rank_pawns};
}

void store_settings(DialogState& s, const RunSettings& settings) {
    s.piece_counts = settings.counts;
    s.mate_depth = settings.depth;
    s.no_check_first = settings.filters.no_check_first;
    s.no_capture_first = settings.filters.no_capture_first;
    s.one_solution_only = settings.filters.one_solution_only;
    s.no_seventh_rank_pawns = settings.no_seventh_rank_pawns;
}

// Starts the run Generate has just set up on the generation driver, ending a run in progress.
void start_dialog_run(MainDialog& d) {
    let_batch_run_go(d.worker);
    GenerationState& state = d.state.generation_state;
    if (state.requested <= 0) return;
    if (!state.random_state) state.random_state = static_cast<std::uint32_t>(std::time(nullptr));
    RunSetup setup;
    static_cast<RunSettings&>(setup) = current_settings(d.state);
    setup.requested = state.requested;
    setup.random_start = *state.random_state;
    start_batch_run(d.worker, setup, d.search_threads);
}

// Takes what the run has handed over into the list, at most entries_per_tick of it unless
// everything is wanted. Returns true when the run is over and everything of it is shown.
bool show_results(MainDialog& d, bool everything) {
    GenerationState& state = d.state.generation_state;
    TakenResults taken = take_results(d.worker, everything ? 0 : entries_per_tick);
    if (!taken.problems.empty()) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(taken.problems.size()));
        for (const Problem& p : taken.problems) texts << QString::fromStdString(p.board_text);
        d.list->addItems(texts);
        for (Problem& p : taken.problems) state.problems.push_back(std::move(p));
        state.found = static_cast<int>(state.problems.size());
        show_number(d.found, static_cast<unsigned>(state.found));
    }
    // The tested counter moves only with a whole prefix shown, and, as one thread shows it,
    // in steps of ten.
    if (taken.whole_prefix) {
        state.tested = static_cast<int>(taken.tested);
        state.random_state = taken.random_end;
        if (taken.tested >= 10)
            show_number(d.tested, static_cast<unsigned>(taken.tested / 10 * 10));
    }
    return taken.run_over;
}

// Abort: the run ends at once. Everything handed over belongs to a prefix of the sequence
// that was looked at whole: it is all kept, with the counters of that prefix.
void abort_dialog_run(MainDialog& d) {
    GenerationState& state = d.state.generation_state;
    if (!state.running) return;
    state.running = false;
    if (batch_run_taken_from(d.worker)) {
        stop_batch_run(d.worker);
        show_results(d, true);
        let_batch_run_go(d.worker);
    }
    // A run that had found everything before the press has finished all the same.
    show_run_status(d, state.found >= state.requested ? "finished" : "aborted");
}

void start_run(MainDialog& d) {
    const RunSettings settings = shown_settings(d);
    if (refuse_hopeless_run(d, settings)) return;
    GenerationState& state = d.state.generation_state;
    store_settings(d.state, settings);
    show_number(d.found, 0);

    const unsigned wanted = positions_within_bound(d);
    state.problems.clear();
    state.problems.shrink_to_fit();
    state.requested = static_cast<int>(wanted);
    state.problems.reserve(wanted);

    d.list->clear();
    // The diagram would otherwise go on showing a problem the list no longer holds.
    if (d.diagram) clear_problem(*d.diagram);
    state.found = 0;
    state.tested = 0;
    state.running = true;
    state.run_depth = d.state.mate_depth;
    d.state.saved_problems = 0;
    d.save->setText("Save");
    show_run_status(d, "running");
    start_dialog_run(d);
}

bool save_workbook(const std::string& file, const std::vector<Problem>& problems, int depth,
                   std::string& error) {
    std::vector<WorkbookProblem> pages;
    for (const Problem& p : problems) {
        WorkbookProblem page;
        if (!workbook_problem_from_board(p.board_text, depth, page, error)) return false;
        pages.push_back(std::move(page));
    }
    const QByteArray pdf = write_workbook(pages, WorkbookLayout{});
    return save_text_file(file, pdf.toStdString(), error);
}

// The page book writes for an .html name: each problem a board to solve on, with the
// workbook's caption, themes and short solution.
bool save_web_page(const std::string& file, const std::vector<Problem>& problems, int depth,
                   std::string& error) {
    std::vector<PageProblem> pages;
    for (const Problem& p : problems) {
        WorkbookProblem problem;
        if (!workbook_problem_from_board(p.board_text, depth, problem, error)) return false;
        PageProblem& page = pages.emplace_back();
        page.start = problem.start;
        page.depth = problem.depth;
        page.themes = problem.themes;
        page.solution = short_solution(problem.start, problem.depth);
    }
    return save_text_file(file, write_web_page(pages, PageLayout{}), error);
}

void save_run(MainDialog& d) {
    const GenerationState& state = d.state.generation_state;
    if (state.running || state.run_depth <= 0) return;
    const SaveChoice choice = choose_save_file(d.window);
    const QString& path = choice.path;
    if (path.isEmpty()) return;
    const std::string file = QFile::encodeName(path).toStdString();
    std::string error;
    // The name's ending decides, else the type chosen with it: EPD lines, games that chess
    // programs open, a workbook to print or a page to solve on, the last three worked out
    // afresh from the board texts.
    errno = 0;
    bool saved = false;
    switch (save_type(path, choice.type)) {
        case SaveType::epd:
            saved = save_epd_file(file, state.problems, state.run_depth, error);
            break;
        case SaveType::pgn:
            saved = save_problems_pgn(file, state.problems, state.run_depth, error);
            break;
        case SaveType::workbook:
            saved = save_workbook(file, state.problems, state.run_depth, error);
            break;
        case SaveType::web_page:
            saved = save_web_page(file, state.problems, state.run_depth, error);
            break;
    }
    const int reason = errno;
    if (saved) {
        d.state.saved_problems = state.problems.size();
        return;
    }
    QString text = QString::fromStdString(error);
    // Which file, and why the system refused it.
    if (error == "Cannot open file for writing" && reason != 0)
        text += "\n" + QDir::toNativeSeparators(path) + ": " +
                QString::fromLocal8Bit(std::strerror(reason));
    show_message(d.window, text, "File Error");
}

// Every command but Exit ends by showing the counts and applying the floor rule; a count
// changed during a run goes on to the run's next candidates.
void run_command(MainDialog& d, const std::function<void()>& action) {
    action();
    pass_counts_to_run(d.worker, d.state.piece_counts);
    show_counts(d, d.state.piece_counts);
    apply_positions_floor(d);
}

// Enter in the number box takes the number as typed, within its bounds, and goes no further:
// the dialog would otherwise press its default button, Exit.
class NumberEnterKey final : public QObject {
  public:
    explicit NumberEnterKey(MainDialog& dialog) : QObject(dialog.positions), d(dialog) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (!is_enter_key(event)) return false;
        run_command(d, [this] { positions_within_bound(d); });
        return true;
    }

  private:
    MainDialog& d;
};

void change_count(MainDialog& d, Side side, PieceCode piece, int step) {
    int& count = d.state.piece_counts[count_index(side, piece)];
    if (step < 0 && count > 0) --count;
    if (step > 0 && count < count_bound(piece)) ++count;
}

void cycle_depth(MainDialog& d) {
    if (d.state.generation_state.running) return;
    d.state.mate_depth = d.state.mate_depth % 3 + 1;
    show_depth(d);
}

}  // namespace

MainDialog::MainDialog() = default;

MainDialog::~MainDialog() {
    if (window) window->hide();
    // The run is told to stop; its threads never touch the window, and the worker joins them
    // when it goes.
    let_batch_run_go(worker);
    // The list may announce a selection change while it is torn down; nothing should follow it.
    if (list) QObject::disconnect(list, nullptr, nullptr, nullptr);
    delete window;
}

void show_number(QLabel* label, unsigned value) {
    label->setText(QString::number(value));
}

void apply_positions_floor(MainDialog& d) {
    if (read_positions(d) == 0) d.positions->setText("1");
}

void show_depth(MainDialog& d) {
    d.depth->setText(QString("M%1").arg(d.state.mate_depth));
}

bool is_enter_key(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void connect_commands(MainDialog& d) {
    d.window->on_reject = [&d] { end_program(d); };
    d.positions->installEventFilter(new NumberEnterKey(d));
    for (Side side : {white, black}) {
        auto& column = side == white ? d.white : d.black;
        for (std::size_t i = 0; i < grid_pieces.size(); ++i) {
            const PieceCode piece = grid_pieces[i];
            QObject::connect(column[i].less, &QPushButton::clicked, [&d, side, piece] {
                run_command(d, [&d, side, piece] { change_count(d, side, piece, -1); });
            });
            QObject::connect(column[i].more, &QPushButton::clicked, [&d, side, piece] {
                run_command(d, [&d, side, piece] { change_count(d, side, piece, +1); });
            });
        }
    }
    QObject::connect(d.exit, &QPushButton::clicked, [&d] { end_program(d); });
    QObject::connect(d.abort, &QPushButton::clicked,
                     [&d] { run_command(d, [&d] { abort_dialog_run(d); }); });
    QObject::connect(d.generate, &QPushButton::clicked,
                     [&d] { run_command(d, [&d] { start_run(d); }); });
    QObject::connect(d.save, &QPushButton::clicked,
                     [&d] { run_command(d, [&d] { save_run(d); }); });
    QObject::connect(d.depth, &QPushButton::clicked,
                     [&d] { run_command(d, [&d] { cycle_depth(d); }); });
}

unsigned read_positions(const MainDialog& d) {
    return read_unsigned(d.positions->text());
}

void show_counts(MainDialog& d, const PieceCounts& counts) {
    for (Side side : {white, black}) {
        const auto& column = side == white ? d.white : d.black;
        for (std::size_t i = 0; i < grid_pieces.size(); ++i)
            show_number(column[i].count,
                        static_cast<unsigned>(counts[count_index(side, grid_pieces[i])]));
    }
}

void timer_tick(MainDialog& d) {
    GenerationState& state = d.state.generation_state;
    if (state.running && batch_run_taken_from(d.worker)) {
        if (d.tick_waits_for_run) wait_for_hand_over(d.worker, std::chrono::seconds(5));
        // Every wanted position shown: the driver has stopped or is about to.
        if (show_results(d, false) || state.found >= state.requested) let_batch_run_go(d.worker);
    }
    if (state.running && !batch_run_taken_from(d.worker)) {
        state.running = false;
        show_run_status(d, "finished");
    }
    apply_positions_floor(d);
}

void wait_for_run(MainDialog& d) {
    while (d.state.generation_state.running && batch_run_taken_from(d.worker)) {
        wait_for_run_end(d.worker, std::chrono::milliseconds(tick_interval_ms));
        timer_tick(d);
    }
}
