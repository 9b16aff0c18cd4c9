#pragma once

#include <QPointer>
#include <QRect>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/position.h"
#include "core/types.h"
#include "problem/solving_model.h"
#include "render/board_drawing.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// A chess diagram drawn to fit the widget at any size: light and dark squares, file letters
// below and rank digits to the left, White at the bottom, pieces from the chess glyphs of
// DejaVu Sans. It can be played on: a man on a pickable square is picked up by a click (its
// destinations shown) and put down by a click on one of them, or dragged there.
class BoardView : public QWidget {
  public:
    explicit BoardView(QWidget* parent = nullptr);

    BoardPieces pieces{};
    // The last move, the picked man and its destinations, a hint: drawn under the pieces.
    BoardMarks marks;
    // The squares whose man may be picked up; none when the board is only looked at.
    Bitboard pickable = 0;
    // The squares the man on a pickable square may go to.
    std::function<Bitboard(Square)> targets_of;
    // A man put down on one of its targets, by click or drag.
    std::function<void(Square from, Square to)> on_move;
    // Called first on every left press, so that its owner can finish what it is showing
    // before the press is looked at.
    std::function<void()> on_press;

    // Where a square is drawn at the widget's present size.
    QRect square_rect(Square s) const;
    // The square under a point, or no_square.
    Square square_at_point(QPoint point) const;
    // Puts down the picked man (if any) where it stood, ending a drag.
    void drop_pick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void pick(Square s);
    void put_down(Square to);
    QPoint press_point;
    QPoint drag_point;
    bool pressed = false;
    bool dragging = false;
    // A press on the man already picked: its release without a drag puts it back.
    bool release_drops = false;
};

// A read-only text that is always as tall as its wrapped text, broken anywhere when a word
// does not fit, so that it never scrolls.
class WrappedText : public QTextEdit {
  public:
    explicit WrappedText(QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fit_height();
};

// The diagram window's content: the board beside the text panel when the window is wide,
// above it when narrow. The panel keeps at least its minimum size; the board takes the rest,
// so it is the board that shrinks.
class DiagramContent : public QWidget {
  public:
    explicit DiagramContent(QWidget* parent, Qt::WindowFlags flags);
    BoardView* board = nullptr;
    QWidget* panel = nullptr;

    // Side of the board (with its labels) at a window size, in either arrangement.
    int board_side(QSize size) const;
    bool side_by_side(QSize size) const;
    // The smallest window that keeps the board at smallest_diagram_board.
    QSize smallest_size() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    std::pair<int, int> board_sides(QSize size) const;
    void arrange();
};

// Nothing drawn smaller: the board with its labels, in pixels.
constexpr int smallest_diagram_board = 200;
// The board's side at the window's default size.
constexpr int default_diagram_board = 400;

// The problem being solved on the board: the model holds the moves that stay on the board (the
// solver's right moves and the defender's answers); the board may show more for a while: the
// solver's move before its answer comes, or a wrong move and its refutation before they are
// taken back.
struct DiagramPlay {
    // None when the window shows no problem to solve (no position, no mate in depth).
    std::optional<SolvingModel> model;
    // The moves on the board from the start: the model's, then what is shown for a while.
    std::vector<Move> shown;
    // The wrong move among shown, tinted, or no_move.
    Move wrong = no_move;
    // What comes next, one step a tick of the reply timer: a move added to shown, or with
    // no_move the board taken back to the model's moves; then the status says sentence.
    struct Step {
        Move move = no_move;
        int delay_ms = 0;
        std::string sentence;
    };
    std::vector<Step> pending;
};

// The diagram window: a non-modal window of its own, showing one problem at a time, which the
// user can solve on the board. Closing it only hides it; show_problem brings it back.
struct DiagramWindow {
    QPointer<DiagramContent> window;
    BoardView* board = nullptr;
    // The caption ("#2 (3+2)"), the moves on the board, and the status sentence: the task, what
    // the last move met, a hint.
    QLabel* caption = nullptr;
    QLabel* moves = nullptr;
    QLabel* status = nullptr;
    QPushButton* start_again = nullptr;
    QPushButton* take_back = nullptr;
    QPushButton* hint = nullptr;
    QPushButton* show_solution = nullptr;
    // The setting that keeps the solution texts in view while solving, for this session.
    QCheckBox* always_show = nullptr;
    // The EPD line, key moves and solution, hidden while the user solves.
    QWidget* solution_texts = nullptr;
    WrappedText* epd = nullptr;
    QLabel* keys = nullptr;
    QPlainTextEdit* lines = nullptr;
    // Plays the pending steps, one a tick.
    QTimer* replies = nullptr;
    DiagramPlay play;
    // Where place_diagram_window last put the window; a window found elsewhere was moved or
    // resized by the user, and stays where they left it.
    QRect placed;

    DiagramWindow() = default;
    DiagramWindow(const DiagramWindow&) = delete;
    DiagramWindow& operator=(const DiagramWindow&) = delete;
    // Destroys the window unless its owner already has.
    ~DiagramWindow();
};

// Creates the window, hidden, empty. With an owner it stays above it and goes with it. Its
// context menu saves the diagram as a PNG or SVG image.
std::unique_ptr<DiagramWindow> build_diagram_window(QWidget* owner = nullptr);

// Shows one problem: its board text (as the list shows it), its key moves (as the search
// wrote them) and its depth and number in the list. The board, the EPD line as the save
// writes it, the key moves and the solution lines replace what was shown; a text that is no
// position leaves the board empty and says why. The problem is then solved from its start on
// the board, the solution texts hidden unless the setting keeps them in view. Shows the window
// without taking the focus, so the list keeps the keyboard.
void show_problem(DiagramWindow& d, const std::string& board_text, const std::string& key_moves,
                  int depth, int number);

// Shows no problem: an empty board and a line saying that none is selected. A hidden window
// stays hidden.
void clear_problem(DiagramWindow& d);

// Saves the board's position as shown (without the marks of play) to path as a PNG or SVG (by
// the name's extension), side pixels square; false with error set when the name or the file
// fails.
bool save_diagram_image(const DiagramWindow& d, const std::string& path, int side,
                        std::string& error);

// The window's frame rectangle beside a dialog whose frame is dialog_frame, within room (a
// screen's available area): it never overlaps the dialog and stays inside room. At its
// default size beside the dialog, right or left, when there is room, else below it; else
// smaller, where the board comes out largest, but never under smallest_diagram_board. When
// no place gives that much, the smallest window goes on the side with more room, over the
// dialog if it must. frame holds the window's frame margins.
QRect diagram_placement(const DiagramContent& window, const QRect& room, const QRect& dialog_frame,
                        const QMargins& frame);

// Puts the window beside the dialog by diagram_placement, unless the user has moved or
// resized it since it was last placed (then it returns false). When the screen has no room
// for it around the dialog where the dialog stands, the dialog first moves aside as little as
// makes room.
bool place_diagram_window(DiagramWindow& d, QWidget* dialog);

// Right after a place_diagram_window that placed the window and show_problem, before any
// input is seen: once shown with
// its content the window may have grown (to the minimum its text needs) or learnt its frame;
// where it no longer stands where it was placed, it is placed again.
void settle_diagram_window(DiagramWindow& d, QWidget* dialog);

// The placement drawn, as the first field of a FEN, so a test can read what is shown.
std::string drawn_placement(const BoardView& board);

// Plays at once every step the window would play on its timer (the defence after a right move,
// the refutation of a wrong one and its take-back), as a click on the board does; false when
// none was pending.
bool finish_replies(DiagramWindow& d);

// The position on the board, as a FEN's first four fields.
std::string shown_position(const DiagramWindow& d);
