#include "ui/main_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "core/tables.h"
#include "generate/parallel_run.h"
#include "tests/ui/dialog_support.h"
#include "ui/platform_dialogs.h"

namespace {

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList list_texts(const MainDialog& d) {
    QStringList texts;
    for (int i = 0; i < d.list->count(); ++i) texts << d.list->item(i)->text();
    return texts;
}

int column_of(QChar letter) {
    return QString("QRNBP").indexOf(letter);
}

// Sets the piece grid to a material signature such as "KQRvKN" through the count buttons.
void set_material(MainDialog& d, const QString& signature) {
    const QStringList sides = signature.split('v');
    for (int side = 0; side < 2; ++side) {
        auto& columns = side == 0 ? d.white : d.black;
        for (auto& column : columns)
            while (column.count->text() != "0") click(column.less);
        for (QChar letter : sides[side].mid(1)) click(columns[column_of(letter)].more);
    }
}

// Ticks until the run ends; a bound keeps a fault from hanging the test.
void run_to_end(MainDialog& d) {
    for (int tick = 0; d.state.generation_state.running && tick < 100000; ++tick) timer_tick(d);
    QVERIFY(!d.state.generation_state.running);
}

}  // namespace

class MainDialogTest : public QObject, DialogFixture {
    Q_OBJECT

    QTemporaryDir folder;

    void save_to(const QString& path) {
        chooser_answer = path;
        click(d->save);
    }

    // A finished run of three mates in one, none of them saved.
    void run_three_mates_in_one() {
        d->state.generation_state.random_state = 11;
        click(d->depth);
        click(d->depth);
        d->positions->setText("3");
        click(d->generate);
        run_to_end(*d);
        QCOMPARE(d->list->count(), 3);
    }

    // The ways out of the dialog: the Exit button, Escape (here in the number box) and
    // closing the window.
    static constexpr std::array<std::pair<int, const char*>, 3> leaving_ways = {
        {{0, "Exit button"}, {1, "Escape"}, {2, "window closed"}}};
    static void ways_to_leave() {
        QTest::addColumn<int>("way");
        for (const auto& [way, name] : leaving_ways) QTest::newRow(name) << way;
    }
    void leave(int way) {
        switch (way) {
            case 0:
                click(d->exit);
                break;
            case 1:
                QTest::keyClick(d->positions, Qt::Key_Escape);
                break;
            case 2:
                d->window->close();
                break;
        }
    }

  private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void init() { set_up(); }
    void cleanup() { tear_down(); }

    void freshStart() {
        QCOMPARE(d->window->windowTitle(), QString("Vornisk"));
        QCOMPARE(d->list->count(), 0);
        QCOMPARE(d->tested->text(), QString("0"));
        QCOMPARE(d->found->text(), QString("0"));
        for (std::size_t i = 0; i < grid_pieces.size(); ++i) {
            QCOMPARE(d->white[i].count->text(), QString(grid_pieces[i] == queen ? "1" : "0"));
            QCOMPARE(d->black[i].count->text(), QString("0"));
        }
        QCOMPARE(d->depth->text(), QString("M2"));
        QCOMPARE(d->positions->text(), QString("1"));
        QCOMPARE(d->save->text(), QString(""));
        QVERIFY(d->exit->isDefault());
        QVERIFY(timer_started);
        QCOMPARE(d->timer->interval(), 25);
        for (QCheckBox* box : {d->no_check_first, d->no_capture_first, d->one_solution_only,
                               d->no_seventh_rank_pawns})
            QVERIFY(!box->isChecked());
    }

    // Every control lies inside the window and shows its whole text in the font in use.
    void layoutShowsEveryText() {
        const QRect window_rect = d->window->rect();
        const auto widgets = d->window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            if (widget->parentWidget() != d->window) continue;
            const QString name = widget->objectName();
            QVERIFY2(!name.isEmpty(), widget->metaObject()->className());
            QVERIFY2(window_rect.contains(widget->geometry()), qPrintable(name));
            const QFontMetrics metrics(widget->font());
            QString text;
            int room = widget->width();
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                text = label->text();
                room = label->contentsRect().width();
            } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                text = box->text();
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = text;
                room =
                    box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                text = button->text();
                room = button->width() - 4;
            }
            if (text.isEmpty()) continue;
            QVERIFY2(metrics.horizontalAdvance(text) <= room,
                     qPrintable(QString("%1: %2 > %3")
                                    .arg(name)
                                    .arg(metrics.horizontalAdvance(text))
                                    .arg(room)));
            QVERIFY2(metrics.height() <= widget->height(), qPrintable(name));
        }
        // The dialog's proportions in dialog units, 372 x 218.
        QVERIFY(qAbs(double(d->window->width()) / d->window->height() - 372.0 / 218.0) < 0.15);
    }

    // ">" stops at 2 (8 for pawns), "<" at 0, for every column of both sides, and the live
    // counts follow the displays.
    void countBounds() {
        for (Side side : {white, black}) {
            auto& columns = side == white ? d->white : d->black;
            for (std::size_t i = 0; i < grid_pieces.size(); ++i) {
                const PieceCode piece = grid_pieces[i];
                const int bound = piece == pawn ? 8 : 2;
                const int entry = (side == white ? piece : -piece) + 6;
                for (int press = 0; press < bound + 2; ++press) click(columns[i].more);
                QCOMPARE(columns[i].count->text(), QString::number(bound));
                QCOMPARE(d->state.piece_counts[entry], bound);
                for (int press = 0; press < bound + 2; ++press) click(columns[i].less);
                QCOMPARE(columns[i].count->text(), QString("0"));
                QCOMPARE(d->state.piece_counts[entry], 0);
            }
        }
        QCOMPARE(d->state.piece_counts[0], 1);
        QCOMPARE(d->state.piece_counts[12], 1);
    }

    void depthCyclesAndIsRefusedWhileRunning() {
        QStringList shown;
        for (int press = 0; press < 3; ++press) {
            click(d->depth);
            shown << d->depth->text() + "=" + QString::number(d->state.mate_depth);
        }
        QCOMPARE(shown, QStringList({"M3=3", "M1=1", "M2=2"}));

        d->positions->setText("1000");
        click(d->generate);
        QVERIFY(generation().running);
        click(d->depth);
        QCOMPARE(d->depth->text(), QString("M2"));
        QCOMPARE(d->state.mate_depth, 2);

        click(d->abort);
        QVERIFY(!generation().running);
        click(d->depth);
        QCOMPARE(d->depth->text(), QString("M3"));
        QCOMPARE(generation().run_depth, 2);
    }

    void saveIsRefusedBeforeTheFirstRunAndDuringARun() {
        const QString path = folder.filePath("refused.epd");
        save_to(path);
        QCOMPARE(chooser_calls, 0);

        d->positions->setText("1000");
        click(d->generate);
        QCOMPARE(d->save->text(), QString("Save"));
        save_to(path);
        QCOMPARE(chooser_calls, 0);

        // Idle again: the chooser is asked, and a cancel writes nothing.
        click(d->abort);
        save_to("");
        QCOMPARE(chooser_calls, 1);
        QVERIFY(!QFile::exists(path));
        QVERIFY(messages.isEmpty());
    }

    void positionsFloorRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // after the next tick
        QTest::addColumn<int>("requested");  // what Generate takes from it
        QTest::newRow("empty") << ""
                               << "1" << 0;
        QTest::newRow("zero") << "0"
                              << "1" << 0;
        QTest::newRow("letters") << "abc"
                                 << "1" << 0;
        QTest::newRow("digits then letters") << "12abc"
                                             << "1" << 0;
        QTest::newRow("negative") << "-5"
                                  << "1" << 0;
        QTest::newRow("beyond 32 bits") << "4294967296"
                                        << "1" << 0;
        QTest::newRow("a million digits") << QString(1000000, '9') << "1" << 0;
        QTest::newRow("blanks around") << " 7 "
                                       << " 7 " << 7;
        QTest::newRow("above the bound") << "250000"
                                         << "250000" << max_positions;
    }

    void positionsFloorRule() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, requested);
        d->positions->setText(typed);
        timer_tick(*d);
        QCOMPARE(d->positions->text(), shown);

        d->positions->setText(typed);
        click(d->generate);
        QCOMPARE(generation().requested, requested);
        QVERIFY(generation().running);
        QVERIFY(read_positions(*d) > 0);
        if (requested == max_positions)
            QCOMPARE(d->positions->text(), QString::number(max_positions));
        if (requested == 0) {
            // A run that wants nothing ends at the next tick with nothing found.
            timer_tick(*d);
            QVERIFY(!generation().running);
            QCOMPARE(d->list->count(), 0);
            QCOMPARE(d->found->text(), QString("0"));
        }
    }

    void generateWhileRunningRestarts() {
        d->state.generation_state.random_state = 2024;
        // As many as the box takes, so that the run is still going when the first are shown
        // however fast the search is.
        d->positions->setText(QString::number(max_positions));
        click(d->depth);
        click(d->depth);  // M1: quick to find
        click(d->generate);
        for (int tick = 0; generation().found == 0 && tick < 1000; ++tick) timer_tick(*d);
        QVERIFY(generation().found > 0);
        QVERIFY(generation().running);
        const QString tested_shown = d->tested->text();

        // Count buttons act on the live counts of the running run.
        click(d->white[1].more);
        QCOMPARE(d->state.piece_counts[rook + 6], 1);

        click(d->no_capture_first);
        d->positions->setText("7");
        click(d->generate);
        QVERIFY(generation().running);
        QCOMPARE(generation().requested, 7);
        QCOMPARE(generation().found, 0);
        QCOMPARE(generation().tested, 0);
        QVERIFY(generation().problems.empty());
        QCOMPARE(d->state.no_capture_first, true);
        QCOMPARE(d->list->count(), 0);
        QCOMPARE(d->found->text(), QString("0"));
        // The tested counter keeps the last run's figure until the driver next shows one.
        QCOMPARE(d->tested->text(), tested_shown);
    }

    // Settings that can never give a problem are refused at Generate with the reason, as the
    // command line refuses them; nothing else changes. The nearest settings that can succeed
    // still start.
    void hopelessSettingsAreRefused_data() {
        QTest::addColumn<QString>("material");  // White's pieces, then 'v', then Black's
        QTest::addColumn<int>("depth_clicks");  // from M2: 1 gives M3, 2 gives M1
        QTest::addColumn<bool>("no_check");
        QTest::addColumn<QString>("refusal");  // empty: the run starts
        const QString material = "White's pieces can never give mate";
        const QString check = "Every key move of a mate in one gives check";
        QTest::newRow("bare white king") << "vQ" << 0 << false << material;
        QTest::newRow("a lone knight against a bare king") << "Nv" << 0 << false << material;
        QTest::newRow("M1, first move cannot check") << "Qv" << 2 << true << check;
        QTest::newRow("a knight against a pawn can mate") << "NvP" << 0 << false << "";
        QTest::newRow("M3, first move cannot check") << "Qv" << 1 << true << "";
    }
    void hopelessSettingsAreRefused() {
        QFETCH(QString, material);
        QFETCH(int, depth_clicks);
        QFETCH(bool, no_check);
        QFETCH(QString, refusal);
        // A finished run whose list the refusal must leave alone.
        d->state.generation_state.random_state = 3;
        click(d->generate);
        run_to_end(*d);
        QCOMPARE(d->list->count(), 1);

        const std::array<const char*, 5> letters = {"Q", "R", "N", "B", "P"};
        const QStringList sides = material.split('v');
        for (int side = 0; side < 2; ++side) {
            auto& column = side == 0 ? d->white : d->black;
            for (std::size_t i = 0; i < letters.size(); ++i) {
                while (column[i].count->text() != "0") click(column[i].less);
                for (int n = sides[side].count(letters[i]); n > 0; --n) click(column[i].more);
            }
        }
        for (int i = 0; i < depth_clicks; ++i) click(d->depth);
        if (no_check) click(d->no_check_first);
        messages.clear();
        click(d->generate);
        if (refusal.isEmpty()) {
            QVERIFY(messages.isEmpty());
            QVERIFY(generation().running);
            return;
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("Cannot Generate: " + refusal), qPrintable(messages[0]));
        QVERIFY(!generation().running);
        QCOMPARE(d->list->count(), 1);
        QCOMPARE(generation().problems.size(), std::size_t{1});
    }

    // A whole run through the dialog gives what the command-line tool prints for the same
    // seed and options: the same EPD bytes, list texts and found counter.
    void wholeRunAgreesWithTheCommandLine_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("count");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("threads");  // the dialog's search threads
        for (int threads : {1, 3, default_search_threads()}) {
            const QByteArray on = QByteArray(", threads ") + QByteArray::number(threads);
            QTest::newRow("KQvK mate in 2" + on)
                << "KQvK" << 2 << 6 << 12345u << QStringList() << threads;
            QTest::newRow("KRBPvKP mate in 1, filters" + on)
                << "KRBPvKP" << 1 << 12 << 77u
                << QStringList({"--no-capture-first", "--one-solution", "--no-seventh-rank-pawns"})
                << threads;
            QTest::newRow("KQNvKR mate in 3" + on)
                << "KQNvKR" << 3 << 2 << 5u << QStringList({"--no-check-first"}) << threads;
            // The first of the generator's golden runs (tests/generate/golden_run_test.cpp).
            QTest::newRow("KQRvKN mate in 2, golden" + on)
                << "KQRvKN" << 2 << 5 << 1999u << QStringList() << threads;
        }
    }

    void wholeRunAgreesWithTheCommandLine() {
#ifndef VORNISK_CLI_PATH
        QSKIP("the command-line tool is not built");
#else
        QFETCH(QString, material);
        QFETCH(int, depth);
        QFETCH(int, count);
        QFETCH(unsigned, seed);
        QFETCH(QStringList, filters);
        QFETCH(int, threads);
        d->search_threads = threads;

        QProcess cli;
        cli.start(
            VORNISK_CLI_PATH,
            QStringList({"generate", "--material", material, "--depth", QString::number(depth),
                         "--count", QString::number(count), "--seed", QString::number(seed)}) +
                filters);
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const QByteArray expected = cli.readAllStandardOutput();
        const QString summary = QString::fromUtf8(cli.readAllStandardError()).trimmed();

        set_material(*d, material);
        while (d->state.mate_depth != depth) click(d->depth);
        d->no_check_first->setChecked(filters.contains("--no-check-first"));
        d->no_capture_first->setChecked(filters.contains("--no-capture-first"));
        d->one_solution_only->setChecked(filters.contains("--one-solution"));
        d->no_seventh_rank_pawns->setChecked(filters.contains("--no-seventh-rank-pawns"));
        d->positions->setText(QString::number(count));
        d->state.generation_state.random_state = seed;
        click(d->generate);
        run_to_end(*d);

        const QString path = folder.filePath(QString("whole-run-%1").arg(QTest::currentDataTag()));
        save_to(path);
        QVERIFY(messages.isEmpty());
        const QByteArray saved = file_contents(path);
        QCOMPARE(saved, expected);

        QStringList boards;
        for (const QByteArray& line : expected.split('\n'))
            if (!line.isEmpty()) boards << QString::fromUtf8(line.left(line.indexOf(" bm ")));
        QCOMPARE(list_texts(*d), boards);
        QCOMPARE(d->found->text(), QString::number(count));
        // "found K, tested T": the tested counter shows T rounded down to a multiple of 10.
        const int tested = summary.section("tested ", 1).toInt();
        QCOMPARE(summary, QString("found %1, tested %2").arg(count).arg(tested));
        QCOMPARE(d->tested->text(), QString::number(tested / 10 * 10));
#endif
    }

    // Abort keeps what was found; Save then writes exactly those, with the aborted run's
    // depth even after the depth button has moved on.
    void abortKeepsTheFoundPositionsForSave() {
        d->state.generation_state.random_state = 99;
        d->positions->setText("1000");
        click(d->generate);
        while (generation().found < 2) timer_tick(*d);
        click(d->abort);
        QVERIFY(!generation().running);
        const int found = generation().found;
        QCOMPARE(d->list->count(), found);
        QCOMPARE(d->found->text(), QString::number(found));
        // A tick after Abort runs no batch.
        timer_tick(*d);
        QCOMPARE(d->list->count(), found);

        click(d->depth);
        QCOMPARE(d->state.mate_depth, 3);
        const QString path = folder.filePath("aborted.epd");
        save_to(path);
        const QList<QByteArray> lines = file_contents(path).split('\n');
        QCOMPARE(lines.size(), found + 1);
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < found; ++i) {
            const QString line = QString::fromUtf8(lines[i]);
            QVERIFY2(line.startsWith(d->list->item(i)->text() + " bm "), qPrintable(line));
            QVERIFY2(line.endsWith(QString("; id \"Mate in 2 Test %1\";").arg(i + 1)),
                     qPrintable(line));
        }
    }

    void saveReportsFailures() {
        // A run aborted before finding anything saves an empty file.
        d->positions->setText("1000");
        click(d->generate);
        click(d->abort);
        const QString empty_path = folder.filePath("nothing found");
        save_to(empty_path);
        QVERIFY(QFile::exists(empty_path));
        QCOMPARE(file_contents(empty_path), QByteArray());
        QVERIFY(messages.isEmpty());

        // The first line as always, then which file and why.
        save_to(folder.filePath("no such folder/x.epd"));
        QCOMPARE(messages, QStringList({"File Error: Cannot open file for writing\n" +
                                        folder.filePath("no such folder/x.epd") +
                                        ": No such file or directory"}));

        // A write that fails is reported, not passed as success.
        d->state.generation_state.random_state = 7;
        click(d->depth);
        click(d->depth);
        d->positions->setText("3");
        click(d->generate);
        run_to_end(*d);
        messages.clear();
        save_to("/dev/full");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("File Error: ") && messages[0].size() > 12,
                 qPrintable(messages[0]));
    }

    // Exit, Escape and closing the window end the program with status 2 (the timer stopped),
    // at once while no problem would be lost.
    void keysAndCloseEndTheProgram_data() {
        ways_to_leave();
    }
    void keysAndCloseEndTheProgram() {
        QFETCH(int, way);
        d->timer->start();
        leave(way);
        QCOMPARE(quit_codes, std::vector<int>({2}));
        QVERIFY(!d->timer->isActive());
        QVERIFY(questions.isEmpty());
    }

    // With problems in the list that no save has written, each way out asks first: No keeps
    // the dialog as it was, ticking again, Yes ends the program.
    void leavingWithUnsavedProblemsAsks_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("yes");
        for (const auto& [way, name] : leaving_ways) {
            QTest::addRow("%s, No", name) << way << false;
            QTest::addRow("%s, Yes", name) << way << true;
        }
    }
    void leavingWithUnsavedProblemsAsks() {
        QFETCH(int, way);
        QFETCH(bool, yes);
        run_three_mates_in_one();
        d->timer->start();
        // The list holds still while the question counts what it would lose.
        bool ticking_while_asked = true;
        replace_question_box([&](QWidget*, const QString& text, const QString& caption) {
            ticking_while_asked = d->timer->isActive();
            questions << caption + ": " + text;
            return yes;
        });
        leave(way);
        QCOMPARE(questions, QStringList({"Unsaved Positions: Discard 3 unsaved positions?"}));
        QVERIFY(!ticking_while_asked);
        if (yes) {
            QCOMPARE(quit_codes, std::vector<int>({2}));
            QVERIFY(!d->timer->isActive());
            return;
        }
        QVERIFY(quit_codes.empty());
        QVERIFY(d->timer->isActive());
        QVERIFY(d->window->isVisible());
        QCOMPARE(d->list->count(), 3);
        QCOMPARE(generation().problems.size(), std::size_t{3});
    }

    // Saved means written by a Save that succeeded after the last Generate: a cancelled or
    // failed save does not count, a new Generate makes its problems unsaved again, and a run
    // still going asks too once it has found something.
    void whatCountsAsSaved() {
        run_three_mates_in_one();
        save_to("");
        save_to("/dev/full");
        QCOMPARE(messages.size(), 1);
        click(d->exit);
        QCOMPARE(questions.size(), 1);
        QVERIFY(quit_codes.empty());

        save_to(folder.filePath("kept.pgn"));
        QCOMPARE(messages.size(), 1);
        questions.clear();
        click(d->exit);
        QVERIFY(questions.isEmpty());
        QCOMPARE(quit_codes, std::vector<int>({2}));

        // A run far longer than the test: it is still going when Exit is pressed.
        quit_codes.clear();
        click(d->depth);
        d->positions->setText("100000");
        click(d->generate);
        QVERIFY(questions.isEmpty());
        // Nothing found yet: nothing to lose.
        click(d->exit);
        QVERIFY(questions.isEmpty());
        QCOMPARE(quit_codes, std::vector<int>({2}));

        quit_codes.clear();
        while (generation().found < 1) timer_tick(*d);
        QVERIFY(generation().running);
        const std::size_t found = generation().problems.size();
        click(d->exit);
        QCOMPARE(
            questions,
            QStringList(
                {found == 1
                     ? QString("Unsaved Positions: Discard 1 unsaved position?")
                     : QString("Unsaved Positions: Discard %1 unsaved positions?").arg(found)}));
        QVERIFY(quit_codes.empty());
        QVERIFY(generation().running);
        click(d->abort);
    }

    // Enter in the number box takes the number (the floor rule, the bound) and in the list it
    // stays there: neither presses Exit, the default button, nor asks anything.
    void enterNeverEndsTheProgram_data() {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing to lose, a number") << false << "12"
                                                   << "12";
        QTest::newRow("nothing to lose, empty") << false << ""
                                                << "1";
        QTest::newRow("unsaved problems, above the bound")
            << true << "250000" << QString::number(max_positions);
        QTest::newRow("unsaved problems, letters") << true << "abc"
                                                   << "1";
    }
    void enterNeverEndsTheProgram() {
        QFETCH(bool, unsaved);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        if (unsaved) run_three_mates_in_one();
        d->timer->start();
        d->positions->setText(typed);
        d->positions->setFocus();
        QTest::keyClick(d->positions, Qt::Key_Return);
        QCOMPARE(d->positions->text(), shown);
        d->positions->setText(typed);
        QTest::keyClick(d->positions, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(d->positions->text(), shown);
        if (unsaved) d->list->setCurrentRow(1);
        QTest::keyClick(d->list, Qt::Key_Return);
        QVERIFY(quit_codes.empty());
        QVERIFY(questions.isEmpty());
        QVERIFY(d->timer->isActive());
        QVERIFY(d->window->isVisible());
    }

    // The title bar, not a control, says how the last run stands; the counters stay as the
    // run left them.
    void titleBarSaysHowTheRunStands() {
        const QString title = "Vornisk";
        const QString dash = QString::fromUtf8(" \u2014 ");
        QCOMPARE(d->window->windowTitle(), title);
        // Abort before any run, and a refused Generate, leave it alone.
        click(d->abort);
        QCOMPARE(d->window->windowTitle(), title);
        set_material(*d, "KvK");
        click(d->generate);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(d->window->windowTitle(), title);

        set_material(*d, "KQvK");
        d->state.generation_state.random_state = 5;
        d->positions->setText("2");
        click(d->generate);
        QCOMPARE(d->window->windowTitle(), title + dash + "running");
        run_to_end(*d);
        QCOMPARE(d->window->windowTitle(), title + dash + "finished");
        QCOMPARE(d->found->text(), QString("2"));

        d->positions->setText("100000");
        click(d->generate);
        QCOMPARE(d->window->windowTitle(), title + dash + "running");
        while (generation().found < 1) timer_tick(*d);
        click(d->abort);
        QCOMPARE(d->window->windowTitle(), title + dash + "aborted");
        const QStringList counters = {d->found->text(), d->tested->text()};
        QCOMPARE(d->found->text(), QString::number(d->list->count()));
        // Idle: another Abort changes nothing, nor does a tick.
        click(d->abort);
        timer_tick(*d);
        QCOMPARE(d->window->windowTitle(), title + dash + "aborted");
        QCOMPARE(QStringList({d->found->text(), d->tested->text()}), counters);

        // A run that wants nothing ends at the next tick, finished.
        d->positions->setText("0");
        click(d->generate);
        timer_tick(*d);
        QCOMPARE(d->window->windowTitle(), title + dash + "finished");
    }

    void tabMovesTheFocus() {
        QApplication::setActiveWindow(d->window);
        QVERIFY(QTest::qWaitForWindowActive(d->window));
        d->timer->stop();
        d->positions->setFocus();
        QTest::keyClick(d->positions, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->abort));
    }

    // With the timer running on its own, Abort ends the run at once, and what the dialog kept
    // is what a one-thread run bounded at the same tested count finds, in the same order.
    void abortKeepsDrawOrder() {
#ifndef VORNISK_CLI_PATH
        QSKIP("the command-line tool is not built");
#else
        d->tick_waits_for_run = false;
        set_material(*d, "KQRvKN");
        d->positions->setText("100000");
        d->state.generation_state.random_state = 4;
        click(d->generate);
        d->timer->start();
        while (generation().found < 20) QTest::qWait(5);
        click(d->abort);
        QVERIFY(!generation().running);
        const int found = generation().found, tested = generation().tested;
        QCOMPARE(d->list->count(), found);
        QTest::qWait(100);
        QCOMPARE(d->list->count(), found);

        const QString path = folder.filePath("aborted-in-order.epd");
        save_to(path);
        QProcess cli;
        cli.start(VORNISK_CLI_PATH,
                  {"generate", "--material", "KQRvKN", "--seed", "4", "--count", "100000",
                   "--max-tested", QString::number(tested), "--threads", "1"});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(file_contents(path), cli.readAllStandardOutput());
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()).trimmed(),
                 QString("found %1, tested %2").arg(found).arg(tested));
#endif
    }

    // A count changed during a run applies to the candidates drawn after it: the list holds
    // problems without the new rook, then only problems with it.
    void countChangeReachesLaterCandidates() {
        d->state.generation_state.random_state = 8;
        // Far more than the run finds before the click below, even when the test's thread
        // waits a while for a processor: on every core a thousand mates in 2 of KQvK take a
        // few milliseconds.
        d->positions->setText("100000");
        click(d->generate);
        while (generation().found < 3) timer_tick(*d);
        const int before = generation().found;
        click(d->white[1].more);
        QCOMPARE(d->white[1].count->text(), QString("1"));
        // The driver has drawn a few milliseconds of work ahead: the rook comes after that.
        const auto has_rook = [](const QString& board) {
            return board.section(' ', 0, 0).contains('R');
        };
        for (int tick = 0; tick < 10000 && !has_rook(d->list->item(d->list->count() - 1)->text());
             ++tick)
            timer_tick(*d);
        const int with_rook = generation().found;
        while (generation().found < with_rook + 20 && generation().running) timer_tick(*d);
        QVERIFY(generation().running);
        click(d->abort);

        const QStringList boards = list_texts(*d);
        int first_rook = 0;
        while (first_rook < boards.size() && !has_rook(boards[first_rook])) ++first_rook;
        QVERIFY(first_rook >= before);
        QVERIFY(first_rook < boards.size());
        for (int i = first_rook; i < boards.size(); ++i)
            QVERIFY2(has_rook(boards[i]), qPrintable(boards[i]));
    }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
