// Shows one problem in the diagram window until the window is closed, for the screenshot
// script and for looking at the window by hand.
// Usage: diagram_preview [BOARD_TEXT KEY_MOVES DEPTH [PLAY]]
// PLAY: moves of the person solving in coordinates ("c6c7 d2a2"), each answered as on the
// board (the last one on the window's own timer, so that a refutation is in view for a moment);
// a square at the end ("d2") picks that man up, so that its destinations show; "solution"
// presses Show solution; "hold" at the end keeps a refuted move and its refutation on the
// board, for a picture that does not depend on when it is taken.
#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <string>

#include "core/tables.h"
#include "notation/coordinates.h"
#include "ui/diagram.h"

namespace {

Square square_named(const QString& name) {
    for (Square s = 0; s < 64; ++s)
        if (QString::fromStdString(square_name(s)) == name) return s;
    return no_square;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string board_text = "k7/8/2K5/8/6p1/8/3R4/2N5 w - -", keys = "Kc7 Kb6";
    int depth = 2;
    if (argc >= 4) {
        board_text = argv[1];
        keys = argv[2];
        depth = std::atoi(argv[3]);
    }
    auto d = build_diagram_window();
    show_problem(*d, board_text, keys, depth, 1);
    if (argc >= 5) {
        for (const QString& step : QString(argv[4]).split(' ', Qt::SkipEmptyParts)) {
            if (step == "hold") {
                // Stops the timer once only the take-back is left.
                auto* poll = new QTimer(d->window);
                QObject::connect(poll, &QTimer::timeout, [&d, poll] {
                    if (d->play.pending.size() != 1 || d->play.pending.front().move != no_move)
                        return;
                    d->replies->stop();
                    poll->stop();
                });
                poll->start(20);
                break;
            }
            finish_replies(*d);
            const Square from = square_named(step.left(2));
            if (step == "solution") {
                d->show_solution->click();
            } else if (step.size() == 2) {
                d->board->marks.picked = from;
                d->board->marks.targets = d->board->targets_of(from);
                d->board->update();
            } else {
                d->board->on_move(from, square_named(step.mid(2, 2)));
            }
        }
    }
    return app.exec();
}
