#include "ui/platform_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

SaveFileChooser save_file_chooser;
ImageFileChooser image_file_chooser;
MessageBox message_box;
QuestionBox question_box;

// The label the chooser shows and the patterns it applies. The file dialog shows a filter's
// text up to its last parenthesised list and applies that list: "All (*.*) (*)" reads
// "All (*.*)" and lists every file, where "*.*" would hide the names without a dot.
const QString all_label = "All (*.*)";
const QString all_filter = all_label + " (*)";
// Each type's label, which its pattern repeats so that the label reads it.
struct TypeFilter {
    SaveType type;
    const char* label;
};
const TypeFilter type_filters[] = {
    {SaveType::epd, "EPD (*.epd)"},
    {SaveType::pgn, "PGN (*.pgn)"},
    {SaveType::workbook, "Workbook (*.pdf)"},
    {SaveType::web_page, "Web page (*.html)"},
};

QString filter_of(const TypeFilter& t) {
    const QString label = t.label;
    return label + " " + label.mid(label.lastIndexOf('('));
}

// A chooser for a file to save, owned by owner, with the filters given; the first selected.
struct SaveChooser {
    QFileDialog dialog;
    SaveChooser(QWidget* owner, const char* name, const QStringList& filters) : dialog(owner) {
        dialog.setObjectName(name);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
    }
    // The chosen path, or an empty string on cancel.
    QString run() {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front();
    }
};

}  // namespace

SaveChoice choose_save_file(QWidget* owner) {
    if (save_file_chooser) return save_file_chooser(owner);
    SaveChooser chooser(owner, "save_file_dialog", {});
    chooser.dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters = {all_filter};
    for (const TypeFilter& t : type_filters) filters << filter_of(t);
    chooser.dialog.setNameFilters(filters);
    chooser.dialog.selectNameFilter(all_filter);
    // No default suffix is set, so a name typed without an extension is kept as typed.
    SaveChoice choice{chooser.run(), SaveType::epd};
    // With the details hidden the dialog names the filter by its label.
    const QString selected = chooser.dialog.selectedNameFilter();
    for (const TypeFilter& t : type_filters)
        if (selected == t.label || selected == filter_of(t)) choice.type = t.type;
    return choice;
}

SaveType save_type(const QString& path, SaveType chosen) {
    const struct {
        const char* ending;
        SaveType type;
    } endings[] = {{".epd", SaveType::epd},
                   {".pgn", SaveType::pgn},
                   {".pdf", SaveType::workbook},
                   {".html", SaveType::web_page},
                   {".htm", SaveType::web_page}};
    for (const auto& e : endings)
        if (path.endsWith(e.ending, Qt::CaseInsensitive)) return e.type;
    return chosen;
}

QString choose_image_file(QWidget* owner) {
    if (image_file_chooser) return image_file_chooser(owner);
    const QString png = "PNG Images (*.png)", svg = "SVG Images (*.svg)";
    SaveChooser chooser(owner, "image_file_dialog", {png, svg});
    QFileDialog& dialog = chooser.dialog;
    dialog.setDefaultSuffix("png");
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, svg](const QString& f) { dialog.setDefaultSuffix(f == svg ? "svg" : "png"); });
    return chooser.run();
}

void show_message(QWidget* owner, const QString& text, const QString& caption) {
    if (message_box) {
        message_box(owner, text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool ask_question(QWidget* owner, const QString& text, const QString& caption) {
    if (question_box) return question_box(owner, text, caption);
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    // The platform's theme may name the buttons without their access keys.
    box.button(QMessageBox::Yes)->setText("&Yes");
    box.button(QMessageBox::No)->setText("&No");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void replace_save_file_chooser(SaveFileChooser chooser) {
    save_file_chooser = std::move(chooser);
}

void replace_image_file_chooser(ImageFileChooser chooser) {
    image_file_chooser = std::move(chooser);
}

void replace_message_box(MessageBox box) {
    message_box = std::move(box);
}

void replace_question_box(QuestionBox box) {
    question_box = std::move(box);
}
