#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "generate/settings.h"
#include "ui/main_dialog.h"
#include "ui/platform_dialogs.h"

// Helpers of the dialog's tests.

// A fresh dialog as the tests drive it: shown, with its timer stopped (the tests call the
// tick, and each tick first waits for the run to move on), the end of the program, the file
// chooser, the message boxes and the questions answered and recorded here. A test class derives
// from it after QObject and calls set_up from init() and tear_down from cleanup().
struct DialogFixture {
    std::unique_ptr<MainDialog> d;
    bool timer_started = false;  // the dialog had started its timer by itself
    std::vector<int> quit_codes;
    int chooser_calls = 0;
    QString chooser_answer;  // the save's file chooser answers this; empty: cancelled
    SaveType chooser_type = SaveType::epd;  // and the type chosen with it
    QStringList messages;                   // "caption: text"
    QStringList questions;                  // "caption: text"
    bool answer_yes = false;                // how every question is answered

    void set_up() {
        quit_codes.clear();
        chooser_calls = 0;
        chooser_answer.clear();
        chooser_type = SaveType::epd;
        messages.clear();
        questions.clear();
        answer_yes = false;
        replace_save_file_chooser([this](QWidget*) {
            ++chooser_calls;
            return SaveChoice{chooser_answer, chooser_type};
        });
        replace_message_box([this](QWidget*, const QString& text, const QString& caption) {
            messages << caption + ": " + text;
        });
        replace_question_box([this](QWidget*, const QString& text, const QString& caption) {
            questions << caption + ": " + text;
            return answer_yes;
        });
        d = build_main_dialog();
        d->quit = [this](int code) { quit_codes.push_back(code); };
        d->tick_waits_for_run = true;
        timer_started = d->timer->isActive();
        d->timer->stop();
        d->window->show();
    }

    void tear_down() {
        d.reset();
        replace_save_file_chooser({});
        replace_message_box({});
        replace_question_box({});
    }

    const GenerationState& generation() const { return d->state.generation_state; }
};

// The file's bytes, or a text saying it cannot be read that no comparison mistakes for them.
inline QByteArray file_contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<cannot read " + path.toUtf8() + ">";
    return file.readAll();
}
