#include "ui/diagram.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <string>

#include "core/tables.h"
#include "notation/epd.h"
#include "problem/solution_lines.h"
#include "tests/support/board.h"
#include "ui/platform_dialogs.h"

namespace {

struct Shown {
    const char* board_text;
    const char* keys;
    int depth;
    const char* shown_keys;  // in standard SAN
    const char* lines;       // the keys' part of the full form, which the try play follows
};

const Shown first = {"k7/2P5/1K6/8/8/8/8/8 w - -", "c8q# c8r#", 1, "c8=Q# c8=R#",
                     "1. c8=Q#\n1. c8=R#\n"};
const Shown second = {"k7/8/2K5/8/6p1/8/3R4/2N5 w - -", "Kc7 Kb6", 2, "Kc7 Kb6",
                      "1. Kc7! (2. Ra2#)\n"
                      "  1... g3 2. Ra2# [pureMate]\n"
                      "  1... Ka7 2. Ra2# [pureMate]\n"
                      "1. Kb6! (2. Rd8#)\n"
                      "  1... g3 2. Rd8# [pureMate]\n"
                      "  1... Kb8 2. Rd8# [pureMate]\n"};

std::string placement(const char* board_text) {
    const std::string text(board_text);
    return text.substr(0, text.find(' '));
}

std::string record_line(const Shown& s, int number) {
    std::string record = epd_record({s.board_text, s.keys}, s.depth, number);
    record.pop_back();
    return record;
}

// Share of a square's pixels close to the given colour.
double share_near(const QImage& image, const QRect& square, QColor colour) {
    int near = 0, all = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    60;
        }
    }
    return all ? double(near) / all : 0;
}

// A square without its edge, where the board's frame and antialiasing may touch it.
QRect inner(const QRect& square) {
    const int m = square.width() / 5;
    return square.adjusted(m, m, -m, -m);
}

}  // namespace

class DiagramTest : public QObject {
    Q_OBJECT

  private slots:

    void showsTheGivenProblem() {
        auto d = build_diagram_window();
        QVERIFY(!d->window->isVisible());
        show_problem(*d, first.board_text, first.keys, first.depth, 1);
        QVERIFY(d->window->isVisible());
        QCOMPARE(drawn_placement(*d->board), placement(first.board_text));
        QCOMPARE(d->epd->toPlainText().toStdString(), record_line(first, 1));
        QCOMPARE(d->keys->text(), QString(first.shown_keys));
        QVERIFY(d->lines->toPlainText().toStdString().find(first.lines) != std::string::npos);
    }

    // The dialog shows entry i as problem i + 1: the second one replaces the first entirely.
    void theSecondProblemReplacesTheFirst() {
        auto d = build_diagram_window();
        show_problem(*d, first.board_text, first.keys, first.depth, 1);
        show_problem(*d, second.board_text, second.keys, second.depth, 2);
        QCOMPARE(drawn_placement(*d->board), placement(second.board_text));
        QCOMPARE(d->epd->toPlainText().toStdString(), record_line(second, 2));
        QCOMPARE(d->keys->text(), QString(second.shown_keys));
        QVERIFY(d->lines->toPlainText().toStdString().find(second.lines) != std::string::npos);
        QVERIFY(d->window->windowTitle().contains("Mate in 2"));
    }

    // The solution starts with the caption, the themes, the threat when there is one and the
    // tries, in standard SAN; then the set play, every defence with every mate, so that duals
    // show, each mate with its mate themes (the king's two flights answered alike as one), and
    // the try play.
    void showsTheAnalysis() {
        auto d = build_diagram_window();
        show_problem(*d, "6k1/8/8/6K1/8/8/8/3Q4 w - -", "Kg6", 2, 1);
        QVERIFY(d->lines->toPlainText().startsWith(
            "#2 (2+1)\n"
            "Themes: mateIn2 quietMove flightTaking threat pureMate modelMate idealMate uniqueKey "
            "addedMate economical miniature\n"
            "Threat: Qd8#\n"
            "Tries: Kf6? Kh8!, Kh7!; Kh6? Kf8!, Kf7!; "));
        QVERIFY(
            d->lines->toPlainText().contains("\n\n1. Kg6! (2. Qd8#)\n"
                                             "  1... K~ 2. Qd8# [pureMate modelMate idealMate]\n"
                                             "1. Kf6? zz\n"
                                             "  1... Kf8 2. Qd8#\n"
                                             "  1... Kh8!\n"
                                             "  1... Kh7!\n"));
        show_problem(*d, "kbK5/pp6/1P6/8/8/8/8/R7 w - -", "Ra6", 2, 2);
        QVERIFY(d->lines->toPlainText().startsWith(
            "#2 (3+4)\n"
            "Themes: mateIn2 quietMove sacrifice zugzwang uniqueKey setPlay economical "
            "miniature\n"
            "Tries: Rxa7+? Bxa7!; Ra5? a6!; Ra4? a6!, a5!; Ra3? a6!, a5!; Ra2? a6!, a5!\n\n"
            "Set play:\n"
            "  1... B~ 2. Rxa7#\n"));
        QVERIFY(
            d->lines->toPlainText().contains("1. Ra6! zz\n"
                                             "  1... bxa6 2. b7#\n"));
        // Both mates after the king's flight.
        show_problem(*d, "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -", "Rg7", 2, 3);
        QVERIFY(
            d->lines->toPlainText().contains("1. Rg7! (2. Qc8#)\n"
                                             "  1... d3 2. Qc8#\n"
                                             "  1... h2 2. Qc8#\n"
                                             "  1... Kd8 2. Qf8#, 2. Qd7#\n"
                                             "1. Rg8+?\n"));
    }

    void closingOnlyHidesIt() {
        QWidget owner;
        auto d = build_diagram_window(&owner);
        show_problem(*d, first.board_text, first.keys, first.depth, 1);
        QVERIFY(d->window->close());
        QVERIFY(d->window);
        QVERIFY(!d->window->isVisible());
        show_problem(*d, second.board_text, second.keys, second.depth, 2);
        QVERIFY(d->window->isVisible());
        QCOMPARE(drawn_placement(*d->board), placement(second.board_text));
    }

    void noPosition() {
        auto d = build_diagram_window();
        show_problem(*d, first.board_text, first.keys, first.depth, 1);
        show_problem(*d, "8/8/8/8/8/8/8/8 w - -", "", 2, 3);
        QCOMPARE(drawn_placement(*d->board), std::string("8/8/8/8/8/8/8/8"));
        QVERIFY(d->epd->toPlainText().isEmpty());
        QVERIFY(d->lines->toPlainText().startsWith("No position"));
    }

    // What reaches the screen: square colours, a white and a black piece, at the smallest and
    // a large size.
    void drawsAtAnySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(100, 100);
        QTest::newRow("large") << QSize(1400, 900);
    }
    void drawsAtAnySize() {
        QFETCH(QSize, size);
        auto d = build_diagram_window();
        show_problem(*d, second.board_text, second.keys, second.depth, 2);
        d->window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(d->window));
        const QImage image = d->board->grab().toImage();
        QVERIFY(d->board->square_rect(0).width() >= 20);
        // Empty squares in their colours: a1 dark, h1 and e4 light, White at the bottom.
        const QColor light(240, 217, 181), dark(181, 136, 99);
        QVERIFY(share_near(image, inner(d->board->square_rect(square_at("a1"))), dark) > 0.95);
        QVERIFY(share_near(image, inner(d->board->square_rect(square_at("h1"))), light) > 0.95);
        QVERIFY(share_near(image, inner(d->board->square_rect(square_at("e4"))), light) > 0.95);
        QVERIFY(d->board->square_rect(square_at("a1")).bottom() >
                d->board->square_rect(square_at("a8")).bottom());
        // The white king on c6 is mostly white inside its black outline, the black one on a8
        // mostly black.
        const QRect c6 = d->board->square_rect(square_at("c6"));
        const QRect a8 = d->board->square_rect(square_at("a8"));
        QVERIFY(share_near(image, c6, Qt::white) > share_near(image, c6, Qt::black));
        QVERIFY(share_near(image, c6, Qt::black) > 0.05);
        QVERIFY(share_near(image, a8, Qt::black) > 2 * share_near(image, a8, Qt::white));
    }

    // At its default sizes, wide (board beside the text) and narrow (board above it), and at
    // its smallest, everything is in view without scrolling: the board at 200 pixels or more,
    // the play's status and buttons and, with the setting that keeps them shown, the whole EPD
    // line, the key moves and the first solution lines, side by side or one above the other and
    // never over each other. Only the solution may scroll.
    void everythingInViewAtTheDefaultSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("beside");
        // The wide default is the size the window takes, here with the solution texts shown.
        QTest::newRow("wide default") << QSize() << true;
        QTest::newRow("narrow, as beside a dialog on 1280x800") << QSize(352, 780) << false;
        QTest::newRow("smallest") << QSize(1, 1) << false;
    }
    void everythingInViewAtTheDefaultSizes() {
        QFETCH(QSize, size);
        QFETCH(bool, beside);
        auto d = build_diagram_window();
        const Shown long_epd = {"1k6/1p1r4/pP1p4/P2P1N2/2Q5/8/3b4/K4R2 w - -", "Qc7+ Nd4", 2, "",
                                ""};
        d->always_show->setChecked(true);
        show_problem(*d, long_epd.board_text, long_epd.keys, long_epd.depth, 12);
        const bool as_it_opens = !size.isValid();
        if (!as_it_opens) d->window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(d->window));
        QCoreApplication::processEvents();
        if (!size.isValid()) size = d->window->size();
        // Cut to the smallest size the window allows.
        if (size.width() > 1) QCOMPARE(d->window->size(), size);

        const QRect window = d->window->rect();
        auto in_window = [&](const QWidget* w) {
            return QRect(w->mapTo(d->window, QPoint(0, 0)), w->size());
        };
        const QRect board = in_window(d->board), keys = in_window(d->keys), epd = in_window(d->epd),
                    lines = in_window(d->lines), status = in_window(d->status),
                    show = in_window(d->show_solution), hint = in_window(d->hint);
        QVERIFY(std::min(board.width(), board.height()) >= smallest_diagram_board);
        if (as_it_opens) QVERIFY(board.width() >= default_diagram_board);
        for (const QRect& r : {board, keys, epd, lines, status, show, hint})
            QVERIFY(window.contains(r));
        for (const QRect& r : {keys, epd, lines, status, show, hint}) QVERIFY(!board.intersects(r));
        QVERIFY(!show.intersects(epd) && !status.intersects(show) && !hint.intersects(show));
        QCOMPARE(board.right() < keys.left(), beside);
        QCOMPARE(board.bottom() < keys.top(), !beside);
        QVERIFY(d->keys->isVisible() && keys.height() >= d->keys->sizeHint().height());
        QVERIFY(d->epd->document()->size().height() <= d->epd->viewport()->height());
        const int line = d->lines->fontMetrics().lineSpacing();
        QVERIFY(d->lines->viewport()->height() >= 3 * line);
        QVERIFY(!d->lines->toPlainText().isEmpty());
        // The analysis that heads a solution wraps: the end of its themes is never off to the
        // side.
        show_problem(*d, "2k5/5K2/8/5n2/1R6/8/6Q1/8 w - -", "Qc6+", 2, 13);
        QCoreApplication::processEvents();
        QVERIFY(d->lines->toPlainText().startsWith(
            "#2 (3+2)\nThemes: mateIn2 check flightTaking uniqueKey"));
        QCOMPARE(d->lines->horizontalScrollBar()->maximum(), 0);

        // No scroll area but the solution's own.
        for (const QAbstractScrollArea* area : d->window->findChildren<QAbstractScrollArea*>()) {
            if (area == d->lines) continue;
            QVERIFY(!area->verticalScrollBar()->isVisible());
            QVERIFY(!area->horizontalScrollBar()->isVisible());
        }
        QVERIFY(d->window->findChildren<QScrollArea*>().isEmpty());
    }

    // With no problem selected the board is empty and the text says so.
    void clearShowsNoProblem() {
        auto d = build_diagram_window();
        show_problem(*d, second.board_text, second.keys, second.depth, 2);
        clear_problem(*d);
        QVERIFY(d->window->isVisible());
        QCOMPARE(drawn_placement(*d->board), std::string("8/8/8/8/8/8/8/8"));
        QVERIFY(d->epd->toPlainText().isEmpty());
        QVERIFY(d->keys->text().isEmpty());
        QCOMPARE(d->lines->toPlainText(), QString("No problem selected"));
        QCOMPARE(d->window->windowTitle(), QString("Diagram"));
    }

    // The context menu saves the board as the window draws it, as PNG or SVG by the chosen
    // name; another name is refused with a message.
    void saveImageFromTheMenu() {
        QTemporaryDir folder;
        QString answer;
        QStringList messages;
        replace_image_file_chooser([&answer](QWidget*) { return answer; });
        replace_message_box([&messages](QWidget*, const QString& text, const QString& caption) {
            messages << caption + ": " + text;
        });
        auto d = build_diagram_window();
        show_problem(*d, second.board_text, second.keys, second.depth, 2);
        QVERIFY(QTest::qWaitForWindowExposed(d->window));
        auto save_through_menu = [&](const QString& path) {
            answer = path;
            emit d->window->customContextMenuRequested(QPoint(10, 10));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().front()->text(), QString("Save Image\u2026"));
            menu->actions().front()->trigger();
            menu->close();
        };
        save_through_menu(folder.filePath("board.png"));
        const QImage image(folder.filePath("board.png"));
        const int side = std::min(d->board->width(), d->board->height());
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(image.pixelColor(side / 2, side / 2).isValid(), true);
        save_through_menu(folder.filePath("board.svg"));
        QFile svg(folder.filePath("board.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
        QVERIFY(messages.isEmpty());
        save_through_menu(folder.filePath("board.jpg"));
        QCOMPARE(messages, QStringList("File Error: Choose a name ending in .png or .svg"));
        QVERIFY(!QFile::exists(folder.filePath("board.jpg")));
        replace_image_file_chooser({});
        replace_message_box({});
    }
};

QTEST_MAIN(DiagramTest)
#include "diagram_test.moc"
