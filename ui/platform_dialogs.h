#pragma once

#include <QString>
#include <functional>

class QWidget;

// The platform's file chooser and message box, behind functions that tests can answer.

// What a save writes.
enum class SaveType { epd, pgn, workbook, web_page };

// A name chosen to save to, and the type of file chosen with it.
struct SaveChoice {
    QString path;  // empty on cancel
    SaveType type = SaveType::epd;
};

// Asks for the name of a file to save, owned by owner: filters "All (*.*)", which lists every
// file, those without a dot in their name too, "EPD (*.epd)", "PGN (*.pgn)", "Workbook (*.pdf)"
// and "Web page (*.html)", with "All" selected (which chooses EPD); no extension added to a typed
// name, confirmation before an existing file is replaced.
SaveChoice choose_save_file(QWidget* owner);

// What a save to path writes: the type its ending names (.epd, .pgn, .pdf, .html or .htm, in
// any case), else the type chosen with it.
SaveType save_type(const QString& path, SaveType chosen);

// Asks for the name of an image to save, owned by owner: filters "PNG Images (*.png)" and
// "SVG Images (*.svg)"; the selected filter's extension is added to a name typed without one.
QString choose_image_file(QWidget* owner);

// A modal message box owned by owner with an OK button only; returns when it is dismissed.
void show_message(QWidget* owner, const QString& text, const QString& caption);

// A modal question owned by owner with the buttons Yes (Alt+Y) and No. No is the default:
// Enter and Escape answer No, and so does closing the box. Returns true for Yes.
bool ask_question(QWidget* owner, const QString& text, const QString& caption);

// Stand-ins for the above; an empty function brings back the platform's own.
using SaveFileChooser = std::function<SaveChoice(QWidget* owner)>;
using ImageFileChooser = std::function<QString(QWidget* owner)>;
using MessageBox = std::function<void(QWidget* owner, const QString& text, const QString& caption)>;
using QuestionBox =
    std::function<bool(QWidget* owner, const QString& text, const QString& caption)>;
void replace_save_file_chooser(SaveFileChooser chooser);
void replace_image_file_chooser(ImageFileChooser chooser);
void replace_message_box(MessageBox box);
void replace_question_box(QuestionBox box);
