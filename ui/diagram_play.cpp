#include "ui/diagram_play.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"

namespace {

// How long the board waits before the defender answers, and how long a refuted move stays in
// view before it is taken back.
constexpr int reply_delay_ms = 500;
constexpr int take_back_delay_ms = 2000;

const char* side_name(Side side) {
    return side == white ? "White" : "Black";
}

const char* const piece_names[7] = {"", "pawn", "rook", "knight", "bishop", "queen", "king"};

Position position_after(const Position& start, const std::vector<Move>& moves) {
    Position p = start;
    for (const Move m : moves) make_move(p, m);
    return p;
}

// The moves from start in standard SAN with their numbers: "1. Kc7 Ka7 2. Ra2#", a line that
// opens with Black's move "1... Ra3 2. Bc2 Rxa2#"; the move at index wrong, if any, marked "?".
std::string line_text(const Position& start, const std::vector<Move>& moves,
                      std::size_t wrong = std::string::npos) {
    Position p = start;
    const int first_ply = start.side_to_move == white ? 0 : 1;
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int ply = first_ply + static_cast<int>(i);
        if (!text.empty()) text += ' ';
        if (ply % 2 == 0 || i == 0) text += move_number(ply) + ' ';
        text += write_standard_san(moves[i], p);
        if (i == wrong) text += '?';
        make_move(p, moves[i]);
    }
    return text;
}

// A move as the status names it: with its number ("1. Qe4", "2... Rxa2#") when it opens the
// sentence, alone when it answers.
std::string numbered_move(const Position& start, const std::vector<Move>& before, Move move) {
    Position p = position_after(start, before);
    const int ply = (start.side_to_move == white ? 0 : 1) + static_cast<int>(before.size());
    return move_number(ply) + ' ' + write_standard_san(move, p);
}

std::string bare_move(const Position& start, const std::vector<Move>& before, Move move) {
    Position p = position_after(start, before);
    return write_standard_san(move, p);
}

std::string task_sentence(const SolvingModel& model) {
    const int left = model.moves_left();
    return std::string(side_name(model.start().side_to_move)) + " to play and mate in " +
           std::to_string(left) + ".";
}

Position shown_board(const DiagramWindow& d) {
    return position_after(d.play.model->start(), d.play.shown);
}

// Whether the person solving may move now: a problem, not solved, nothing shown beyond the
// model's moves.
bool solver_to_move(const DiagramWindow& d) {
    return d.play.model && !d.play.model->solved() && d.play.pending.empty() &&
           d.play.shown == d.play.model->played();
}

// Shows the play's state: the board with its marks, which men may be picked up, the moves,
// and which buttons do something.
void refresh(DiagramWindow& d) {
    BoardView& board = *d.board;
    board.drop_pick();
    const Square hint = board.marks.hint;
    board.marks = {};
    board.pickable = 0;
    const bool playing = d.play.model.has_value();
    if (playing) {
        const Position p = shown_board(d);
        board.pieces = board_pieces(p);
        const std::vector<Move>& shown = d.play.shown;
        if (!shown.empty()) {
            board.marks.last_from = move_from(shown.back());
            board.marks.last_to = move_to(shown.back());
        }
        if (d.play.wrong != no_move) {
            board.marks.wrong_from = move_from(d.play.wrong);
            board.marks.wrong_to = move_to(d.play.wrong);
            // The refuted move itself is the last one until its answer comes.
            if (shown.back() == d.play.wrong)
                board.marks.last_from = board.marks.last_to = no_square;
        }
        if (solver_to_move(d)) {
            board.marks.hint = hint;
            Position q = p;
            for (const Move m : MoveList(q)) board.pickable |= Bitboard{1} << move_from(m);
        }
        const std::size_t wrong =
            d.play.wrong != no_move ? d.play.model->played().size() : std::string::npos;
        d.moves->setText(QString::fromStdString(line_text(d.play.model->start(), shown, wrong)));
    } else {
        d.moves->clear();
    }
    // No blank line before the first move.
    d.moves->setVisible(!d.moves->text().isEmpty());
    const bool moved = playing && (!d.play.shown.empty() || !d.play.pending.empty());
    d.start_again->setEnabled(moved);
    d.take_back->setEnabled(moved);
    d.hint->setEnabled(playing && !d.play.model->solved());
    board.update();
}

void set_status(DiagramWindow& d, const std::string& sentence) {
    d.status->setText(QString::fromStdString(sentence));
}

void play_step(DiagramWindow& d) {
    DiagramPlay& play = d.play;
    const DiagramPlay::Step step = play.pending.front();
    play.pending.erase(play.pending.begin());
    if (step.move == no_move) {
        play.shown = play.model->played();
        play.wrong = no_move;
    } else {
        play.shown.push_back(step.move);
    }
    if (!step.sentence.empty()) set_status(d, step.sentence);
}

void schedule_next(DiagramWindow& d) {
    if (d.play.pending.empty()) return;
    d.replies->start(d.play.pending.front().delay_ms);
}

// Clears what is shown beyond the model's moves, without playing it.
void cancel_pending(DiagramWindow& d) {
    d.replies->stop();
    d.play.pending.clear();
    d.play.wrong = no_move;
    d.board->marks.hint = no_square;
    if (d.play.model) d.play.shown = d.play.model->played();
}

// The solver's move: judged by the model; a right one stays and its defence follows, a wrong
// one is answered by its refutation and then taken back.
void play_solver_move(DiagramWindow& d, Move move) {
    if (!solver_to_move(d)) return;
    SolvingModel& model = *d.play.model;
    const MoveVerdict verdict = model.judge(move);
    if (verdict.reason == MoveVerdict::illegal) return;
    const Position& start = model.start();
    const std::vector<Move> before = model.played();
    const std::string mine = numbered_move(start, before, move);
    d.board->marks.hint = no_square;
    DiagramPlay& play = d.play;
    if (verdict.is_right()) {
        model.play(move);
        play.shown = before;
        play.shown.push_back(move);
        if (verdict.reason == MoveVerdict::solved) {
            set_status(d, mine + " Solved.");
        } else {
            set_status(d, mine + "!");
            const std::string reply = bare_move(start, play.shown, verdict.reply);
            play.pending.push_back(
                {verdict.reply, reply_delay_ms, mine + "! " + reply + ". " + task_sentence(model)});
        }
    } else {
        play.shown = before;
        play.shown.push_back(move);
        play.wrong = move;
        const std::string why = wrong_move_reason(verdict);
        set_status(d, mine + "?");
        std::string sentence = mine + "? " + why;
        if (verdict.reply != no_move) {
            const std::string reply = bare_move(start, play.shown, verdict.reply);
            sentence = verdict.reason == MoveVerdict::refutes ? mine + "? " + reply + "! " + why
                                                              : mine + "? " + reply + ": " + why;
            play.pending.push_back({verdict.reply, reply_delay_ms, sentence});
        } else {
            set_status(d, sentence);
        }
        play.pending.push_back({no_move, take_back_delay_ms, {}});
    }
    schedule_next(d);
    refresh(d);
}

// The legal moves of the shown position from one square to another: one, or four promotions.
std::vector<Move> moves_between(const DiagramWindow& d, Square from, Square to) {
    Position p = shown_board(d);
    std::vector<Move> found;
    for (const Move m : MoveList(p))
        if (move_from(m) == from && move_to(m) == to) found.push_back(m);
    return found;
}

Bitboard targets_from(const DiagramWindow& d, Square from) {
    if (!solver_to_move(d)) return 0;
    Position p = shown_board(d);
    Bitboard targets = 0;
    for (const Move m : MoveList(p))
        if (move_from(m) == from) targets |= Bitboard{1} << move_to(m);
    return targets;
}

// A pawn reaching the last row: a menu at its square asks for the piece.
void ask_promotion(DiagramWindow& d, const std::vector<Move>& moves) {
    auto* menu = new QMenu(d.window);
    menu->setObjectName("promotion_menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Queen first: the usual choice, where the menu opens.
    static const struct {
        int code;
        const char* text;
    } choices[] = {{1, "&Queen"}, {2, "&Rook"}, {4, "&Bishop"}, {3, "K&night"}};
    DiagramWindow* window = &d;
    for (const auto& choice : choices) {
        for (const Move m : moves) {
            if (move_promotion(m) != choice.code) continue;
            QAction* action = menu->addAction(choice.text);
            action->setData(choice.code);
            QObject::connect(action, &QAction::triggered,
                             [window, m] { play_solver_move(*window, m); });
        }
    }
    const QRect square = d.board->square_rect(move_to(moves.front()));
    menu->popup(d.board->mapToGlobal(square.center()));
}

void board_move(DiagramWindow& d, Square from, Square to) {
    const std::vector<Move> moves = moves_between(d, from, to);
    if (moves.size() == 1) play_solver_move(d, moves.front());
    if (moves.size() > 1) ask_promotion(d, moves);
}

void take_back(DiagramWindow& d) {
    if (!d.play.model) return;
    // A wrong move on the board goes alone; else the solver's last move goes with its defence,
    // shown or still to come.
    const bool wrong = d.play.wrong != no_move;
    cancel_pending(d);
    if (!wrong) d.play.model->take_back();
    d.play.shown = d.play.model->played();
    set_status(d, "Taken back. " + task_sentence(*d.play.model));
    refresh(d);
}

void start_again(DiagramWindow& d) {
    if (!d.play.model) return;
    cancel_pending(d);
    d.play.model->start_again();
    d.play.shown.clear();
    set_status(d, task_sentence(*d.play.model));
    refresh(d);
}

void show_hint(DiagramWindow& d) {
    if (!d.play.model || d.play.model->solved()) return;
    finish_replies(d);
    const Square s = d.play.model->hint();
    if (s == no_square) return;
    const Position p = shown_board(d);
    const int kind = p.board[s] > 0 ? p.board[s] : -p.board[s];
    set_status(d,
               "Hint: move the " + std::string(piece_names[kind]) + " on " + square_name(s) + ".");
    d.board->marks.hint = s;
    refresh(d);
}

void show_solution_texts(DiagramWindow& d) {
    const bool shown = d.always_show->isChecked() || d.show_solution->isChecked();
    d.solution_texts->setVisible(shown);
    d.show_solution->setEnabled(!d.always_show->isChecked());
}

}  // namespace

bool finish_replies(DiagramWindow& d) {
    if (d.play.pending.empty()) return false;
    d.replies->stop();
    while (!d.play.pending.empty()) play_step(d);
    refresh(d);
    return true;
}

std::string shown_position(const DiagramWindow& d) {
    if (!d.play.model) return {};
    return write_fen_fields(shown_board(d));
}

void add_play_controls(DiagramWindow& d, QVBoxLayout* layout) {
    QWidget* panel = layout->parentWidget();
    d.caption = new QLabel(panel);
    d.caption->setObjectName("caption");
    QFont bold = d.caption->font();
    bold.setBold(true);
    d.caption->setFont(bold);
    layout->addWidget(d.caption);
    d.moves = new QLabel(panel);
    d.moves->setObjectName("moves_played");
    d.moves->setWordWrap(true);
    d.moves->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(d.moves);
    d.status = new QLabel(panel);
    d.status->setObjectName("play_status");
    d.status->setWordWrap(true);
    layout->addWidget(d.status);

    auto* buttons = new QGridLayout;
    auto button = [panel](const char* text, const char* name) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    d.start_again = button("Start &again", "start_again");
    d.take_back = button("&Take back", "take_back");
    d.hint = button("&Hint", "hint");
    d.show_solution = button("&Show solution", "show_solution");
    d.show_solution->setCheckable(true);
    d.take_back->setToolTip("Take back (Alt+T, Ctrl+Z or Backspace)");
    buttons->addWidget(d.start_again, 0, 0);
    buttons->addWidget(d.take_back, 0, 1);
    buttons->addWidget(d.hint, 1, 0);
    buttons->addWidget(d.show_solution, 1, 1);
    layout->addLayout(buttons);
    d.always_show = new QCheckBox("Al&ways show the solution", panel);
    d.always_show->setObjectName("always_show_solution");
    layout->addWidget(d.always_show);

    DiagramWindow* w = &d;
    d.replies = new QTimer(d.window);
    d.replies->setObjectName("replies");
    d.replies->setSingleShot(true);
    QObject::connect(d.replies, &QTimer::timeout, [w] {
        if (w->play.pending.empty()) return;
        play_step(*w);
        schedule_next(*w);
        refresh(*w);
    });
    QObject::connect(d.start_again, &QPushButton::clicked, [w] { start_again(*w); });
    QObject::connect(d.take_back, &QPushButton::clicked, [w] { take_back(*w); });
    QObject::connect(d.hint, &QPushButton::clicked, [w] { show_hint(*w); });
    QObject::connect(d.show_solution, &QPushButton::toggled, [w] { show_solution_texts(*w); });
    QObject::connect(d.always_show, &QCheckBox::toggled, [w] { show_solution_texts(*w); });
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Undo), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(keys, d.window);
        QObject::connect(shortcut, &QShortcut::activated, [w] { take_back(*w); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), d.window);
    QObject::connect(escape, &QShortcut::activated, [w] { w->board->drop_pick(); });

    d.board->targets_of = [w](Square s) { return targets_from(*w, s); };
    d.board->on_move = [w](Square from, Square to) { board_move(*w, from, to); };
    d.board->on_press = [w] { finish_replies(*w); };
}

void start_play(DiagramWindow& d, const Position& start, int depth, bool has_mate) {
    cancel_pending(d);
    d.board->marks.hint = no_square;
    d.caption->setText(QString::fromStdString(problem_caption(start, depth)));
    if (has_mate) {
        d.play.model.emplace(start, depth);
        d.play.shown.clear();
        set_status(d, task_sentence(*d.play.model));
    } else {
        d.play.model.reset();
        d.play.shown.clear();
        set_status(d, "No mate in " + std::to_string(depth) + ": nothing to solve.");
    }
    // A new problem is solved without its solution in view, unless the setting keeps it.
    d.show_solution->setChecked(false);
    show_solution_texts(d);
    refresh(d);
}

void stop_play(DiagramWindow& d, const QString& why) {
    cancel_pending(d);
    d.play.model.reset();
    d.play.shown.clear();
    d.caption->clear();
    d.status->setText(why);
    d.show_solution->setChecked(false);
    show_solution_texts(d);
    refresh(d);
    d.board->pieces.fill(0);
}
