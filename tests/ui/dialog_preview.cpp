// Runs the dialog with a fixed seed until its list holds a few problems, then selects the
// second one so that the diagram window opens beside it; for scripts/screenshot.sh --problems
// and for looking at both windows by hand. The dialog stays usable afterwards.
// Usage: dialog_preview [SEED]
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "core/tables.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<MainDialog> d = build_main_dialog();
    // Where it opens, in the middle of the screen: the diagram finds its own place.
    d->window->show();
    d->state.generation_state.random_state =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 2718;

    // White K, Q, R against K, N: mate in 2, eight positions.
    d->white[1].more->click();
    d->black[2].more->click();
    d->positions->setText("8");
    d->generate->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (d->state.generation_state.running) return;
        poll.stop();
        d->list->setCurrentRow(1);
    });
    poll.start(50);
    return app.exec();
}
