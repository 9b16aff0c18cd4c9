// Where the diagram window opens beside the dialog, on three screens side by side (the
// offscreen platform reads them from three_screens.json): 1024x768, 1280x800, 1920x1080.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "core/tables.h"
#include "tests/ui/dialog_support.h"
#include "ui/diagram.h"
#include "ui/main_dialog.h"

class DiagramPlacementTest : public QObject, DialogFixture {
    Q_OBJECT

  private slots:
    void init() { set_up(); }
    void cleanup() { tear_down(); }

    // The diagram never covers the dialog, stays wholly on the dialog's screen and shows its
    // board at 200 pixels or more, with the dialog in the middle of the screen (where it
    // opens), at an edge and in a corner. Built before the fix, it opened at the dialog's
    // right edge, over the Exit button.
    void neverOverTheDialog_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QPointF>("where");  // the dialog's centre, as a share of the room
        for (const char* name : {"small", "laptop", "desktop"}) {
            QTest::addRow("%s, centred", name) << QString(name) << QPointF(0.5, 0.5);
            QTest::addRow("%s, at the left edge", name) << QString(name) << QPointF(0, 0.5);
            QTest::addRow("%s, at the right edge", name) << QString(name) << QPointF(1, 0.5);
            QTest::addRow("%s, top left", name) << QString(name) << QPointF(0, 0);
            QTest::addRow("%s, bottom right", name) << QString(name) << QPointF(1, 1);
        }
    }
    void neverOverTheDialog() {
        QFETCH(QString, screen);
        QFETCH(QPointF, where);
        const QScreen* target = nullptr;
        for (const QScreen* s : QGuiApplication::screens())
            if (s->name() == screen) target = s;
        QVERIFY(target);
        const QRect room = target->availableGeometry();

        // Shown first, so that its frame (when the platform draws one) is known.
        QVERIFY(QTest::qWaitForWindowExposed(d->window));
        const QSize free = room.size() - d->window->frameGeometry().size();
        d->window->move(room.topLeft() + QPoint(static_cast<int>(where.x() * free.width()),
                                                static_cast<int>(where.y() * free.height())));
        QVERIFY(room.contains(d->window->frameGeometry()));

        d->state.generation_state.random_state = 5;
        d->positions->setText("2");
        d->generate->click();
        for (int tick = 0; generation().running && tick < 100000; ++tick) timer_tick(*d);
        d->list->setCurrentRow(1);
        QVERIFY(d->diagram && d->diagram->window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(d->diagram->window));

        const QRect dialog = d->window->frameGeometry();
        const QRect diagram = d->diagram->window->frameGeometry();
        QVERIFY2(!diagram.intersects(dialog), qPrintable(QString("diagram %1,%2 %3x%4")
                                                             .arg(diagram.x())
                                                             .arg(diagram.y())
                                                             .arg(diagram.width())
                                                             .arg(diagram.height())));
        QVERIFY2(room.contains(diagram), qPrintable(QString("diagram %1,%2 %3x%4 in %5x%6")
                                                        .arg(diagram.x())
                                                        .arg(diagram.y())
                                                        .arg(diagram.width())
                                                        .arg(diagram.height())
                                                        .arg(room.width())
                                                        .arg(room.height())));
        // Where the dialog had to make room, it is still wholly on the screen.
        QVERIFY(room.contains(dialog));
        const QSize board = d->diagram->board->size();
        QVERIFY(std::min(board.width(), board.height()) >= smallest_diagram_board);
        // Beside the dialog, the key moves and the first solution lines are in view.
        QVERIFY(d->diagram->lines->viewport()->height() >=
                3 * d->diagram->lines->fontMetrics().lineSpacing());
    }
};

QTEST_MAIN(DiagramPlacementTest)
#include "diagram_placement_test.moc"
