#include "ui/diagram.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/position.h"
#include "notation/epd.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "notation/text_file.h"
#include "problem/analysis.h"
#include "problem/solution_forms.h"
#include "render/board_drawing.h"
#include "render/diagram_image.h"
#include "ui/diagram_play.h"
#include "ui/platform_dialogs.h"

namespace {

// Squares never drawn smaller than this, so that pieces stay recognisable.
constexpr int min_square = 20;

}  // namespace

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
    setObjectName("board");
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect BoardView::square_rect(Square s) const {
    return ::square_rect(fit_board(QRectF(rect()), true), s).toRect();
}

QSize BoardView::sizeHint() const {
    const int side = static_cast<int>(board_extent(48, true));
    return {side, side};
}

QSize BoardView::minimumSizeHint() const {
    const int side = static_cast<int>(board_extent(min_square, true));
    return {side, side};
}

Square BoardView::square_at_point(QPoint point) const {
    const BoardGeometry board = fit_board(QRectF(rect()), true);
    if (board.square <= 0) return no_square;
    const int file = static_cast<int>(std::floor((point.x() - board.origin.x()) / board.square));
    const int row = static_cast<int>(std::floor((point.y() - board.origin.y()) / board.square));
    if (file < 0 || file > 7 || row < 0 || row > 7) return no_square;
    return row * 8 + file;
}

void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const BoardGeometry board = fit_board(QRectF(rect()), true);
    BoardPieces shown = pieces;
    // A dragged man is drawn under the pointer, not on its square.
    const bool drawn_dragged = dragging && marks.picked != no_square;
    if (drawn_dragged) shown[marks.picked] = 0;
    draw_board(painter, board, shown, palette().color(QPalette::WindowText), &marks);
    if (drawn_dragged) draw_piece(painter, drag_point, board.square, pieces[marks.picked]);
}

void BoardView::pick(Square s) {
    marks.picked = s;
    marks.targets = targets_of ? targets_of(s) : 0;
    update();
}

void BoardView::drop_pick() {
    if (dragging) unsetCursor();
    marks.picked = no_square;
    marks.targets = 0;
    pressed = dragging = release_drops = false;
    update();
}

void BoardView::put_down(Square to) {
    const Square from = marks.picked;
    drop_pick();
    if (on_move) on_move(from, to);
}

void BoardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (on_press) on_press();
    const Square s = square_at_point(event->position().toPoint());
    press_point = drag_point = event->position().toPoint();
    pressed = true;
    dragging = false;
    release_drops = false;
    if (s != no_square && marks.picked != no_square && (marks.targets >> s & 1)) {
        put_down(s);
        return;
    }
    if (s != no_square && (pickable >> s & 1)) {
        release_drops = s == marks.picked;
        pick(s);
        return;
    }
    drop_pick();
}

void BoardView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed || marks.picked == no_square || !(event->buttons() & Qt::LeftButton)) {
        // A hand over a man that can be picked up or a square it can go to.
        const Square s = square_at_point(event->position().toPoint());
        const Bitboard live = pickable | (marks.picked != no_square ? marks.targets : 0);
        setCursor(s != no_square && (live >> s & 1) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    drag_point = event->position().toPoint();
    if (!dragging &&
        (drag_point - press_point).manhattanLength() >= QApplication::startDragDistance()) {
        dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (dragging) update();
}

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) return QWidget::mouseReleaseEvent(event);
    pressed = false;
    if (marks.picked == no_square) return;
    if (dragging) {
        dragging = false;
        unsetCursor();
        const Square s = square_at_point(event->position().toPoint());
        if (s != no_square && (marks.targets >> s & 1)) return put_down(s);
        // Dropped off its targets: back where it stood, still picked when dropped there.
        if (s != marks.picked) drop_pick();
        update();
        return;
    }
    if (release_drops) drop_pick();
}

WrappedText::WrappedText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fit_height(); });
    fit_height();
}

void WrappedText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fit_height();
}

void WrappedText::fit_height() {
    // At least one line, so that an empty text keeps its place.
    const int text = std::max(static_cast<int>(std::ceil(document()->size().height())),
                              fontMetrics().lineSpacing() + 8);
    const int wanted = text + 2 * frameWidth();
    if (wanted != height()) setFixedHeight(wanted);
}

namespace {

constexpr int content_margin = 8;
constexpr int content_spacing = 8;
// Beside the board the panel gets at least this width; below it, its own minimum.
constexpr int panel_beside_width = 240;
constexpr int panel_default_width = 320;
// Between the dialog and the diagram.
constexpr int window_gap = 8;

}  // namespace

DiagramContent::DiagramContent(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    board = new BoardView(this);
    panel = new QWidget(this);
}

// The board's side at a window size beside the panel and above it: the panel keeps its
// minimum (beside the board, at least panel_beside_width), the board gets what is left.
std::pair<int, int> DiagramContent::board_sides(QSize size) const {
    const QSize area = size - QSize(2 * content_margin, 2 * content_margin);
    const QSize panel_min = panel->minimumSizeHint();
    const int beside = std::min(area.height(), area.width() - content_spacing -
                                                   std::max(panel_min.width(), panel_beside_width));
    const int above = std::min(area.width(), area.height() - content_spacing - panel_min.height());
    return {beside, above};
}

bool DiagramContent::side_by_side(QSize size) const {
    const auto [beside, above] = board_sides(size);
    return beside >= above;
}

int DiagramContent::board_side(QSize size) const {
    const auto [beside, above] = board_sides(size);
    return std::max(beside, above);
}

void DiagramContent::arrange() {
    const QRect area =
        rect().adjusted(content_margin, content_margin, -content_margin, -content_margin);
    const int side = std::max(0, board_side(size()));
    if (side_by_side(size())) {
        board->setGeometry(area.left(), area.top(), side, side);
        const int x = area.left() + side + content_spacing;
        panel->setGeometry(x, area.top(), area.right() + 1 - x, area.height());
    } else {
        board->setGeometry(area.left() + (area.width() - side) / 2, area.top(), side, side);
        const int y = area.top() + side + content_spacing;
        panel->setGeometry(area.left(), y, area.width(), area.bottom() + 1 - y);
    }
}

void DiagramContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

QSize DiagramContent::smallest_size() const {
    const QSize panel_min = panel->minimumSizeHint();
    return {2 * content_margin + std::max(smallest_diagram_board, panel_min.width()),
            2 * content_margin + smallest_diagram_board + content_spacing + panel_min.height()};
}

bool DiagramContent::event(QEvent* event) {
    // The panel's minimum height changes with the EPD line's wrapped height; the window's
    // follows, so that the board keeps its smallest size.
    if (event->type() == QEvent::LayoutRequest) {
        setMinimumSize(smallest_size());
        arrange();
    }
    return QWidget::event(event);
}

DiagramWindow::~DiagramWindow() {
    delete window.data();
}

namespace {

// The window's default sizes: the board beside the text, and above it.
QSize wide_default(const DiagramContent& w) {
    const int panel = std::max(panel_default_width, w.panel->minimumSizeHint().width());
    // Never under the smallest window, which the panel's texts may make taller than the board.
    return {2 * content_margin + default_diagram_board + content_spacing + panel,
            std::max(2 * content_margin + default_diagram_board, w.smallest_size().height())};
}

QSize narrow_default(const DiagramContent& w) {
    const int panel = std::max(w.panel->sizeHint().height(), w.panel->minimumSizeHint().height());
    return {2 * content_margin + default_diagram_board,
            2 * content_margin + default_diagram_board + content_spacing + panel};
}

void save_image_from_menu(DiagramWindow& d) {
    const QString path = choose_image_file(d.window);
    if (path.isEmpty()) return;
    const int side = std::clamp(std::min(d.board->width(), d.board->height()),
                                diagram_image_min_size, diagram_image_max_size);
    std::string error;
    if (!save_diagram_image(d, QFile::encodeName(path).toStdString(), side, error))
        show_message(d.window, QString::fromStdString(error), "File Error");
}

void show_window_menu(DiagramWindow& d, const QPoint& pos) {
    auto* menu = new QMenu(d.window);
    menu->setObjectName("diagram_menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(menu->addAction("Save Image\u2026"), &QAction::triggered,
                     [&d] { save_image_from_menu(d); });
    menu->popup(d.window->mapToGlobal(pos));
}

}  // namespace

std::unique_ptr<DiagramWindow> build_diagram_window(QWidget* owner) {
    auto d = std::make_unique<DiagramWindow>();
    d->window = new DiagramContent(owner, Qt::Window);
    d->window->setObjectName("diagram_window");
    d->window->setWindowTitle("Diagram");
    // Following the list's selection must leave the keyboard with the list.
    d->window->setAttribute(Qt::WA_ShowWithoutActivating);
    d->board = d->window->board;

    QWidget* panel = d->window->panel;
    auto* controls = new QVBoxLayout(panel);
    controls->setContentsMargins(0, 0, 0, 0);
    add_play_controls(*d, controls);
    // The texts that give the solution away, hidden while the user solves.
    d->solution_texts = new QWidget(panel);
    d->solution_texts->setObjectName("solution_texts");
    controls->addWidget(d->solution_texts, 1);
    // Takes the room the texts leave when they are hidden.
    controls->addStretch(0);
    QWidget* texts = d->solution_texts;
    auto* text = new QVBoxLayout(texts);
    text->setContentsMargins(0, 0, 0, 0);
    auto heading = [texts, text](const char* title) {
        auto* label = new QLabel(title, texts);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        text->addWidget(label);
    };
    heading("EPD");
    // The whole line stays in view, broken anywhere when the panel is narrow.
    d->epd = new WrappedText(texts);
    d->epd->setObjectName("epd");
    text->addWidget(d->epd);
    heading("Key moves");
    d->keys = new QLabel(texts);
    d->keys->setObjectName("keys");
    d->keys->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->keys->setWordWrap(true);
    text->addWidget(d->keys);
    heading("Solution");
    // The window's only scrolling part: the solution of a mate in three can be long.
    d->lines = new QPlainTextEdit(texts);
    d->lines->setObjectName("solution_lines");
    d->lines->setReadOnly(true);
    // Wrapped at words, so that a long themes or tries line stays in view; the solution's own
    // lines are short.
    d->lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    d->lines->setWordWrapMode(QTextOption::WordWrap);
    d->lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    d->lines->setMinimumSize(160, d->lines->fontMetrics().lineSpacing() * 3 + 12);
    text->addWidget(d->lines, 1);
    stop_play(*d, "No problem selected");

    DiagramWindow* shown = d.get();
    d->window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(d->window, &QWidget::customContextMenuRequested,
                     [shown](const QPoint& pos) { show_window_menu(*shown, pos); });

    d->window->setMinimumSize(d->window->smallest_size());
    d->window->resize(wide_default(*d->window));
    return d;
}

namespace {

// The caption ("#2 (5+3)"), then "Themes: ...", "Threat: ..." when the key threatens,
// "Tries: Qe4? Nxg6!, Rxg6!; Qb6? stalemate; ..." when there are any, one a line, in standard
// SAN; empty without a mate.
std::string analysis_text(Position& p, const ProblemAnalysis& a, int depth) {
    if (a.shortest == 0) return {};
    std::string text = problem_caption(p, depth) + "\nThemes: " + themes_text(a);
    if (a.threat.kind == KeyThreat::threat)
        text += "\nThreat: " + threat_text(p, a, write_standard_san);
    std::string tries;
    for (const Try& t : a.tries)
        tries += (tries.empty() ? "" : "; ") + try_text(p, t, write_standard_san);
    if (!tries.empty()) text += "\nTries: " + tries;
    return text;
}

}  // namespace

void show_problem(DiagramWindow& d, const std::string& board_text, const std::string& key_moves,
                  int depth, int number) {
    d.window->setWindowTitle(QString("Mate in %1, position %2").arg(depth).arg(number));
    d.board->pieces.fill(0);
    d.keys->clear();
    Position p;
    std::string error;
    if (read_fen(board_text, p, error)) {
        d.board->pieces = board_pieces(p);
        // The EPD line as the save writes it, in the system's notation; the rest of the window
        // is for people, in standard SAN.
        std::string record = epd_record({board_text, key_moves}, depth, number);
        if (!record.empty() && record.back() == '\n') record.pop_back();
        d.epd->setPlainText(QString::fromStdString(record));
        // The list's keys are the search's: a mate in exactly depth, whose keys are the
        // composers' keys too, so the analysis need not solve it again.
        KnownSolution known{depth, moves_by_text(p, key_moves), std::nullopt};
        if (known.keys.empty()) known = {};
        const ProblemAnalysis a = analyse_problem(p, depth, true, known);
        d.keys->setText(QString::fromStdString(moves_text(p, a.keys, write_standard_san)));
        const std::string lines = write_solution_form(
            solution_form(p, a, depth, SolutionForm::full_form, write_standard_san));
        // The analysis heads the solution, where it may scroll with it.
        std::string analysis = analysis_text(p, a, depth);
        if (!analysis.empty()) analysis += "\n\n";
        d.lines->setPlainText(lines.empty() ? QString("No mate in %1.").arg(depth)
                                            : QString::fromStdString(analysis + lines));
        start_play(d, p, depth, a.shortest > 0);
    } else {
        d.keys->setText(QString::fromStdString(key_moves));
        d.epd->clear();
        d.lines->setPlainText(QString::fromStdString("No position: " + error));
        stop_play(d, QString::fromStdString("No position: " + error));
    }
    d.board->update();
    d.window->show();
}

std::string drawn_placement(const BoardView& board) {
    Position p{};
    std::copy(board.pieces.begin(), board.pieces.end(), p.board);
    const std::string text = write_fen(p);
    return text.substr(0, text.find(' '));
}

void clear_problem(DiagramWindow& d) {
    d.window->setWindowTitle("Diagram");
    stop_play(d, "No problem selected");
    d.board->pieces.fill(0);
    d.board->update();
    d.epd->clear();
    d.keys->clear();
    d.lines->setPlainText("No problem selected");
}

bool save_diagram_image(const DiagramWindow& d, const std::string& path, int side,
                        std::string& error) {
    ImageFormat format;
    if (!image_format_of(path, format)) {
        error = "Choose a name ending in .png or .svg";
        return false;
    }
    const QByteArray image = diagram_image(d.board->pieces, side, format);
    return save_text_file(path, image.toStdString(), error);
}

QRect diagram_placement(const DiagramContent& window, const QRect& room, const QRect& dialog_frame,
                        const QMargins& frame) {
    constexpr int gap = window_gap;
    // The frame rectangles around the dialog: right, left, below and above it.
    const QRect regions[] = {
        QRect(QPoint(dialog_frame.right() + 1 + gap, room.top()), room.bottomRight()),
        QRect(room.topLeft(), QPoint(dialog_frame.left() - 1 - gap, room.bottom())),
        QRect(QPoint(room.left(), dialog_frame.bottom() + 1 + gap), room.bottomRight()),
        QRect(room.topLeft(), QPoint(room.right(), dialog_frame.top() - 1 - gap)),
    };
    // A client size put into region i: beside the dialog level with its top, below or above
    // it level with its left edge, moved as little as keeps it inside the region.
    auto put = [&](int i, QSize size) {
        const QRect& r = regions[i];
        const QSize outer = size.grownBy(frame);
        int x = i == 0 ? r.left() : i == 1 ? r.right() + 1 - outer.width() : dialog_frame.left();
        int y = i >= 2 ? (i == 2 ? r.top() : r.bottom() + 1 - outer.height()) : dialog_frame.top();
        x = std::max(r.left(), std::min(x, r.right() + 1 - outer.width()));
        y = std::max(r.top(), std::min(y, r.bottom() + 1 - outer.height()));
        return QRect(QPoint(x, y), outer);
    };
    auto fits = [&](int i, QSize size) {
        const QSize outer = size.grownBy(frame);
        return outer.width() <= regions[i].width() && outer.height() <= regions[i].height();
    };

    const QSize wide = wide_default(window), narrow = narrow_default(window);
    for (int i : {0, 1})
        for (QSize size : {wide, narrow})
            if (fits(i, size)) return put(i, size);
    for (QSize size : {wide, narrow})
        if (fits(2, size)) return put(2, size);

    // Smaller: in each region the default size cut to the room, whichever arrangement gives
    // the larger board, and of the regions the one with the largest board.
    const QSize least = window.smallest_size();
    int best_region = -1, best_side = 0;
    QSize best_size;
    for (int i = 0; i < 4; ++i) {
        const QSize room_left = regions[i].size().shrunkBy(frame);
        for (QSize size : {wide, narrow}) {
            const QSize cut = size.boundedTo(room_left).expandedTo(least);
            if (!fits(i, cut)) continue;
            const int side = window.board_side(cut);
            if (side >= smallest_diagram_board && side > best_side) {
                best_region = i;
                best_side = side;
                best_size = cut;
            }
        }
    }
    if (best_region >= 0) return put(best_region, best_size);

    // No room anywhere: the smallest window on the side with more room, inside the screen.
    const int side = regions[0].width() >= regions[1].width() ? 0 : 1;
    QRect placed = put(side, least);
    placed.moveLeft(
        std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
    return placed;
}

namespace {

// How far the dialog must move, staying inside room, to leave beside, below or above it a band
// that the smallest window fits; the shortest such move, or none when there is none.
std::optional<QPoint> room_making_shift(const QRect& room, const QRect& dialog, QSize least) {
    const int wide = least.width() + window_gap, tall = least.height() + window_gap;
    std::optional<QPoint> best;
    auto consider = [&](QPoint shift, bool band_fits) {
        const QRect moved = dialog.translated(shift);
        if (!band_fits || !room.contains(moved)) return;
        if (!best || shift.manhattanLength() < best->manhattanLength()) best = shift;
    };
    const bool full_height = least.height() <= room.height();
    const bool full_width = least.width() <= room.width();
    consider({-std::max(0, wide - (room.right() - dialog.right())), 0}, full_height);
    consider({std::max(0, wide - (dialog.left() - room.left())), 0}, full_height);
    consider({0, -std::max(0, tall - (room.bottom() - dialog.bottom()))}, full_width);
    consider({0, std::max(0, tall - (dialog.top() - room.top()))}, full_width);
    return best;
}

}  // namespace

bool place_diagram_window(DiagramWindow& d, QWidget* dialog) {
    QWidget* w = d.window;
    if (!d.placed.isNull() && w->geometry() != d.placed) return false;
    QRect frame = dialog->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = dialog->screen();
    if (!screen) return false;
    const QRect room = screen->availableGeometry();
    // The window's own frame where the platform tells it before the window is shown;
    // otherwise the dialog's is the best guess.
    w->winId();
    QMargins margins = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    if (margins.isNull()) {
        const QRect inner = dialog->geometry();
        margins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    QRect outer = diagram_placement(*d.window, room, frame, margins);
    if (outer.intersects(frame)) {
        // No room around the dialog where it stands (a small screen with the dialog in the
        // middle): the dialog moves aside, as little as makes room for the smallest diagram.
        const std::optional<QPoint> shift =
            room_making_shift(room, frame, d.window->smallest_size().grownBy(margins));
        if (shift) {
            dialog->move(dialog->pos() + *shift);
            frame.translate(*shift);
            outer = diagram_placement(*d.window, room, frame, margins);
        }
    }
    const QRect client = outer.marginsRemoved(margins);
    w->resize(client.size());
    w->move(outer.topLeft());
    d.placed = w->geometry();
    return true;
}

void settle_diagram_window(DiagramWindow& d, QWidget* dialog) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (d.window->geometry() == d.placed) return;
    d.placed = QRect();
    place_diagram_window(d, dialog);
}
