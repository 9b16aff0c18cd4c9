// The dialog's views of its problems: the diagram that follows the list's selection, the
// copies to the clipboard and the PGN save.
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "core/tables.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/analysis.h"
#include "problem/problem_game.h"
#include "problem/solution_lines.h"
#include "tests/ui/dialog_support.h"
#include "ui/diagram.h"
#include "ui/main_dialog.h"
#include "ui/platform_dialogs.h"

namespace {

QString placement(const QString& board_text) {
    return board_text.section(' ', 0, 0);
}

// Entry row's EPD line, spelt out here rather than taken from the writer.
QString record_line(const MainDialog& d, int row) {
    const GenerationState& run = d.state.generation_state;
    return QString("%1 bm %2; id \"Mate in %3 Test %4\";")
        .arg(d.list->item(row)->text(), QString::fromStdString(run.problems[row].key_moves))
        .arg(run.run_depth)
        .arg(row + 1);
}

QString clipboard_text() {
    return QGuiApplication::clipboard()->text();
}

QPoint entry_point(const MainDialog& d, int row) {
    return d.list->visualItemRect(d.list->item(row)).center();
}

void click_entry(MainDialog& d, int row) {
    QTest::mouseClick(d.list->viewport(), Qt::LeftButton, {}, entry_point(d, row));
}

// The context menu as a right click at pos asks for it; null when none opened.
QMenu* open_menu_at(MainDialog& d, QPoint pos) {
    emit d.list->customContextMenuRequested(pos);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList action_texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    return texts;
}

void trigger(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) action->trigger();
}

}  // namespace

class ProblemViewsTest : public QObject, DialogFixture {
    Q_OBJECT

    QTemporaryDir folder;

    // A finished mate-in-2 run of three KQvK problems, the same every time.
    void run_three_problems() {
        d->state.generation_state.random_state = 2718;
        d->positions->setText("3");
        QTest::mouseClick(d->generate, Qt::LeftButton);
        for (int tick = 0; generation().running && tick < 100000; ++tick) timer_tick(*d);
        QVERIFY(!generation().running);
        QCOMPARE(d->list->count(), 3);
    }

    // The diagram shows entry row, with its EPD line, key moves and number.
    void expect_diagram_of(int row) {
        QVERIFY(d->diagram);
        QVERIFY(d->diagram->window->isVisible());
        QCOMPARE(QString::fromStdString(drawn_placement(*d->diagram->board)),
                 placement(d->list->item(row)->text()));
        QCOMPARE(d->diagram->epd->toPlainText(), record_line(*d, row));
        // The keys in standard SAN, as the rest of the window but the EPD line.
        Position p;
        std::string error;
        QVERIFY(read_fen(generation().problems[row].board_text, p, error));
        const std::string keys = generation().problems[row].key_moves;
        QCOMPARE(d->diagram->keys->text(),
                 QString::fromStdString(moves_text(p, moves_by_text(p, keys), write_standard_san)));
        QVERIFY(d->diagram->window->windowTitle().endsWith(QString("position %1").arg(row + 1)));
        // Each problem is solved from its start, its solution out of view.
        QCOMPARE(d->diagram->status->text(),
                 QString("White to play and mate in %1.").arg(generation().run_depth));
        QVERIFY(d->diagram->solution_texts->isHidden());
    }

  private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void init() {
        set_up();
        QGuiApplication::clipboard()->setText("untouched");
    }
    void cleanup() { tear_down(); }

    // A click and the arrow keys move the selection; the diagram follows it.
    void theDiagramFollowsTheSelection() {
        run_three_problems();
        QVERIFY(!d->diagram);
        click_entry(*d, 1);
        expect_diagram_of(1);
        QTest::keyClick(d->list, Qt::Key_Down);
        expect_diagram_of(2);
        QTest::keyClick(d->list, Qt::Key_Up);
        QTest::keyClick(d->list, Qt::Key_Up);
        expect_diagram_of(0);
        // The dialog keeps the keyboard.
        QVERIFY(d->diagram->window->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    // Closing the diagram leaves the dialog as it was; a click on the selected entry, Enter in
    // the list, the next selection or "Show Diagram" brings it back.
    void closingTheDiagramChangesNothingInTheDialog() {
        run_three_problems();
        click_entry(*d, 1);
        const QStringList before = {d->found->text(), d->tested->text(), d->save->text(),
                                    d->positions->text(), d->depth->text()};
        QVERIFY(d->diagram->window->close());
        QVERIFY(!d->diagram->window->isVisible());
        QVERIFY(d->window->isVisible());
        QVERIFY(quit_codes.empty());
        QCOMPARE(d->list->count(), 3);
        QCOMPARE(d->list->currentRow(), 1);
        QCOMPARE(QStringList({d->found->text(), d->tested->text(), d->save->text(),
                              d->positions->text(), d->depth->text()}),
                 before);

        click_entry(*d, 1);
        expect_diagram_of(1);
        d->diagram->window->close();
        QTest::keyClick(d->list, Qt::Key_Return);
        expect_diagram_of(1);
        QVERIFY(quit_codes.empty());
        d->diagram->window->close();
        QTest::keyClick(d->list, Qt::Key_Down);
        expect_diagram_of(2);
        d->diagram->window->close();
        QMenu* menu = open_menu_at(*d, entry_point(*d, 2));
        QVERIFY(menu);
        trigger(menu, "Show Diagram");
        menu->close();
        expect_diagram_of(2);
    }

    void copyPutsTheEntryOnTheClipboard() {
        run_three_problems();
        // Nothing selected: Ctrl+C leaves the clipboard alone.
        QTest::keyClick(d->list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard_text(), QString("untouched"));

        click_entry(*d, 1);
        QTest::keyClick(d->list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard_text(), record_line(*d, 1));

        // The menu acts on the entry it opens on, which becomes the selected one.
        QMenu* menu = open_menu_at(*d, entry_point(*d, 2));
        QVERIFY(menu);
        QCOMPARE(action_texts(menu), QStringList({"Copy EPD", "Copy FEN", "Show Diagram"}));
        QCOMPARE(d->list->currentRow(), 2);
        trigger(menu, "Copy EPD");
        QCOMPARE(clipboard_text(), record_line(*d, 2));
        trigger(menu, "Copy FEN");
        QCOMPARE(clipboard_text(), d->list->item(2)->text());
        menu->close();

        // Below the last entry there is no entry to act on.
        QVERIFY(!open_menu_at(*d, QPoint(5, d->list->viewport()->height() - 2)));
    }

    // While a run goes on, a selection or a copy shows its entry at once, and the list still
    // grows.
    void selectionDuringARunActsAtOnce() {
        d->state.generation_state.random_state = 99;
        d->positions->setText("1000");
        QTest::mouseClick(d->generate, Qt::LeftButton);
        while (generation().found < 2) timer_tick(*d);
        d->list->setCurrentRow(1);
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::sendEvent(d->list, &copy);
        expect_diagram_of(1);
        QCOMPARE(clipboard_text(), record_line(*d, 1));

        const int found = generation().found;
        while (generation().found == found) timer_tick(*d);
        QVERIFY(generation().running);
        QCOMPARE(d->list->count(), generation().found);
        QCOMPARE(d->list->currentRow(), 1);
        QTest::mouseClick(d->abort, Qt::LeftButton);
    }

    // The name's ending decides; a name without a known one takes the type chosen with it.
    void saveChoosesTheFormatByTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("pgn");
        const int epd = int(SaveType::epd), pgn = int(SaveType::pgn);
        QTest::newRow("pgn") << "problems.pgn" << epd << true;
        QTest::newRow("upper-case PGN") << "SHOUTED.PGN" << epd << true;
        QTest::newRow("mixed-case Pgn") << "mixed.Pgn" << epd << true;
        QTest::newRow("epd") << "problems.epd" << epd << false;
        QTest::newRow("pgn, then another extension") << "problems.pgn.txt" << epd << false;
        QTest::newRow("named pgn without a dot") << "pgn" << epd << false;
        QTest::newRow("no extension") << "problems" << epd << false;
        QTest::newRow("no extension, PGN chosen") << "problems" << pgn << true;
        QTest::newRow("another extension, PGN chosen") << "problems.txt" << pgn << true;
        QTest::newRow("epd, PGN chosen") << "problems.epd" << pgn << false;
    }

    void saveChoosesTheFormatByTheName() {
        QFETCH(QString, name);
        QFETCH(int, chosen);
        QFETCH(bool, pgn);
        run_three_problems();
        chooser_type = SaveType(chosen);
        QByteArray expected;
        for (int row = 0; row < 3; ++row) {
            const std::string board = d->list->item(row)->text().toStdString();
            expected += pgn ? QByteArray::fromStdString(write_problem_pgn(board, 2, row + 1))
                            : record_line(*d, row).toUtf8() + "\n";
        }
        chooser_answer = folder.filePath(name);
        QTest::mouseClick(d->save, Qt::LeftButton);
        QVERIFY(messages.isEmpty());
        const QByteArray saved = file_contents(chooser_answer);
        QCOMPARE(saved, expected);
        if (pgn) {
            QVERIFY(saved.startsWith("[Event \"Mate in 2\"]"));
            QCOMPARE(saved.count("[SetUp \"1\"]"), 3);
            for (int row = 0; row < 3; ++row)
                QVERIFY(
                    saved.contains("[FEN \"" + d->list->item(row)->text().toUtf8() + " 0 1\"]"));
        }
    }

    // A .pdf name gives the workbook of the run: a diagram and caption per entry, the
    // solutions at the back.
    void saveWritesAWorkbookForAPdfName() {
        run_three_problems();
        chooser_answer = folder.filePath("problems.PDF");
        QTest::mouseClick(d->save, Qt::LeftButton);
        QVERIFY(messages.isEmpty());
        const QByteArray saved = file_contents(chooser_answer);
        QVERIFY(saved.startsWith("%PDF-"));
        QProcess text;
        text.start("pdftotext", {chooser_answer, "-"});
        QVERIFY(text.waitForFinished());
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        for (int row = 1; row <= 3; ++row)
            QVERIFY2(shown.contains(QString("%1. White to move, mate in 2").arg(row)),
                     qPrintable(shown));
        QVERIFY(shown.contains("Solutions"));
    }

    // An .html name, or the web page chosen for a name without a known ending, gives the page
    // to solve the run on: one board per entry, in list order.
    void saveWritesAWebPage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chosen");
        QTest::newRow("html") << "problems.HTML" << int(SaveType::epd);
        QTest::newRow("chosen") << "problems" << int(SaveType::web_page);
    }
    void saveWritesAWebPage() {
        QFETCH(QString, name);
        QFETCH(int, chosen);
        run_three_problems();
        chooser_answer = folder.filePath(name);
        chooser_type = SaveType(chosen);
        QTest::mouseClick(d->save, Qt::LeftButton);
        QVERIFY(messages.isEmpty());
        const QByteArray saved = file_contents(chooser_answer);
        QVERIFY(saved.startsWith("<!DOCTYPE html>"));
        QCOMPARE(saved.count("class=\"problem\""), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY(saved.contains("data-fen=\"" + d->list->item(row)->text().toUtf8() + " 0 1\""));
    }

    // Generate empties the list, and the diagram with it: it shows no problem, rather than
    // the last run's under a title that names another.
    void generateClearsTheDiagram() {
        run_three_problems();
        click_entry(*d, 1);
        QVERIFY(d->diagram->window->isVisible());
        QTest::mouseClick(d->generate, Qt::LeftButton);
        QCOMPARE(d->list->count(), 0);
        QCOMPARE(QString::fromStdString(drawn_placement(*d->diagram->board)),
                 QString("8/8/8/8/8/8/8/8"));
        QVERIFY(d->diagram->epd->toPlainText().isEmpty());
        QVERIFY(d->diagram->keys->text().isEmpty());
        QCOMPARE(d->diagram->lines->toPlainText(), QString("No problem selected"));
        QVERIFY(!d->diagram->window->windowTitle().contains("position"));
    }

    // Once the user has moved the diagram, it comes back where they left it.
    void theDiagramStaysWhereTheUserMovedIt() {
        run_three_problems();
        click_entry(*d, 1);
        const QRect placed = d->diagram->window->geometry();
        const QPoint moved_to = placed.topLeft() + QPoint(0, 40);
        d->diagram->window->move(moved_to);
        d->diagram->window->close();
        click_entry(*d, 2);
        QVERIFY(d->diagram->window->isVisible());
        QCOMPARE(d->diagram->window->pos(), moved_to);
    }

    void pgnSaveReportsFailures() {
        run_three_problems();
        chooser_answer = folder.filePath("no such folder/problems.pgn");
        QTest::mouseClick(d->save, Qt::LeftButton);
        QCOMPARE(messages, QStringList({"File Error: Cannot open file for writing\n" +
                                        chooser_answer + ": No such file or directory"}));

        // A device is written in place, so a write that fails there must be reported.
        chooser_answer = folder.filePath("full.pgn");
        QVERIFY(QFile::link("/dev/full", chooser_answer));
        messages.clear();
        QTest::mouseClick(d->save, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("File Error: ") && messages[0].size() > 12,
                 qPrintable(messages[0]));
    }
};

QTEST_MAIN(ProblemViewsTest)
#include "problem_views_test.moc"
