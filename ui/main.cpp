#include <QApplication>

#include "core/tables.h"
#include "ui/main_dialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends only through Exit, Enter, Escape or closing the window, all with code 2.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<MainDialog> dialog = build_main_dialog();
    dialog->window->show();
    // After the window is up and before the first message, so the first tick finds the tables.
    return app.exec();
}
