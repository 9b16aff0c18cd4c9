// A whole run in the dialog, with its timer and event loop as a user has them: how long from
// Generate until the last wanted position is shown, and the longest time the event loop went
// without handling an event meanwhile. Compare with vornisk-cli generate on as many threads.
//
//   dialog_run [MATERIAL [DEPTH [COUNT [SEED [THREADS]]]]]   (default KQQRRvKRRNN 3 20 1)
//
// Prints one line: material, depth, count, seed, threads, seconds, longest gap in ms, ticks.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/tables.h"
#include "generate/material.h"
#include "generate/parallel_run.h"
#include "ui/main_dialog.h"

namespace {

// Measures the time between events the loop hands out: a gap is how long the window would
// have ignored a click or a repaint.
class GapProbe final : public QObject {
  public:
    QElapsedTimer clock;
    qint64 last_ns = 0, longest_ns = 0;
    bool eventFilter(QObject*, QEvent*) override {
        const qint64 now = clock.nsecsElapsed();
        longest_ns = std::max(longest_ns, now - last_ns);
        last_ns = now;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::string signature = argc > 1 ? argv[1] : "KQQRRvKRRNN";
    const int depth = argc > 2 ? std::atoi(argv[2]) : 3;
    const int count = argc > 3 ? std::atoi(argv[3]) : 20;
    const unsigned seed = argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1;
    const int threads = argc > 5 ? std::atoi(argv[5]) : default_search_threads();

    std::unique_ptr<MainDialog> d = build_main_dialog();
    d->search_threads = threads;
    d->window->show();
    const PieceCounts counts = material(signature);
    for (int code = -queen; code <= queen; ++code)
        if (code != 0 && code != king && code != -king)
            d->state.piece_counts[code + 6] = counts[code + 6];
    show_counts(*d, d->state.piece_counts);
    while (d->state.mate_depth != depth) d->depth->click();
    d->positions->setText(QString::number(count));
    d->state.generation_state.random_state = seed;

    GapProbe probe;
    int ticks = 0;
    QObject::connect(d->timer, &QTimer::timeout, [&ticks] { ++ticks; });
    QElapsedTimer run_clock;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (d->state.generation_state.running) return;
        const double seconds = run_clock.nsecsElapsed() / 1e9;
        std::printf("%s M%d count %d seed %u threads %d: %.3f s, longest gap %.1f ms, %d ticks\n",
                    signature.c_str(), depth, count, seed, threads, seconds, probe.longest_ns / 1e6,
                    ticks);
        app.quit();
    });
    app.installEventFilter(&probe);
    probe.clock.start();
    run_clock.start();
    d->generate->click();
    poll.start();
    return app.exec();
}
