// The platform's file chooser as the dialog's save shows it, and its question box.
#include "ui/platform_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// The names the chooser lists in its folder, once it has read them.
QStringList listed_names(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>("treeView");
    if (!view) return {};
    QStringList names;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        if (model->flags(model->index(row, 0, view->rootIndex())) & Qt::ItemIsEnabled)
            names << model->index(row, 0, view->rootIndex()).data().toString();
    }
    names.sort();
    return names;
}

}  // namespace

class PlatformDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // "All (*.*)" lists every file, those without a dot too (an EPD saved without an
    // extension); "EPD (*.epd)" lists the .epd files; each type reads with its pattern.
    void allFilesMeansEveryFile() {
        QTemporaryDir folder;
        for (const char* name : {"problems", "a.epd", "notes.txt"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList all, epd, labels;
        QString selected;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->setDirectory(folder.path());
            (void)QTest::qWaitFor([&] { return listed_names(dialog).size() == 3; }, 5000);
            all = listed_names(dialog);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            for (int i = 0; types && i < types->count(); ++i) labels << types->itemText(i);
            selected = types ? types->currentText() : QString();
            // As a choice in the list of types does it.
            QMetaObject::invokeMethod(types, "activated", Q_ARG(int, 1));
            (void)QTest::qWaitFor([&] { return listed_names(dialog).size() == 1; }, 2000);
            epd = listed_names(dialog);
            dialog->reject();
        });
        QCOMPARE(choose_save_file(nullptr).path, QString());
        QCOMPARE(labels, QStringList({"All (*.*)", "EPD (*.epd)", "PGN (*.pgn)", "Workbook (*.pdf)",
                                      "Web page (*.html)"}));
        QCOMPARE(selected, QString("All (*.*)"));
        QCOMPARE(all, QStringList({"a.epd", "notes.txt", "problems"}));
        QCOMPARE(epd, QStringList({"a.epd"}));
    }

    // The type chosen in the list comes back with the name typed.
    void chosenTypeComesBack_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("type");
        QTest::newRow("All") << 0 << int(SaveType::epd);
        QTest::newRow("EPD") << 1 << int(SaveType::epd);
        QTest::newRow("PGN") << 2 << int(SaveType::pgn);
        QTest::newRow("Workbook") << 3 << int(SaveType::workbook);
        QTest::newRow("Web page") << 4 << int(SaveType::web_page);
    }
    void chosenTypeComesBack() {
        QFETCH(int, row);
        QFETCH(int, type);
        QTemporaryDir folder;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->setDirectory(folder.path());
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            if (types) types->setCurrentIndex(row);
            QMetaObject::invokeMethod(types, "activated", Q_ARG(int, row));
            dialog->selectFile("problems");
            static_cast<QDialog*>(dialog)->accept();
        });
        const SaveChoice choice = choose_save_file(nullptr);
        QCOMPARE(QFileInfo(choice.path).fileName(), QString("problems"));
        QCOMPARE(int(choice.type), type);
    }

    // A known ending decides whatever type was chosen; any other name takes the chosen type.
    void endingDecidesTheType() {
        const struct {
            const char* name;
            SaveType chosen, written;
        } rows[] = {
            {"problems.epd", SaveType::web_page, SaveType::epd},
            {"problems.PGN", SaveType::epd, SaveType::pgn},
            {"problems.Pdf", SaveType::pgn, SaveType::workbook},
            {"problems.html", SaveType::epd, SaveType::web_page},
            {"problems.HTM", SaveType::epd, SaveType::web_page},
            {"problems", SaveType::workbook, SaveType::workbook},
            {"problems.txt", SaveType::pgn, SaveType::pgn},
            {"problems.pgn.txt", SaveType::epd, SaveType::epd},
            {"pdf", SaveType::web_page, SaveType::web_page},
            {"folder.pdf/problems", SaveType::epd, SaveType::epd},
        };
        for (const auto& r : rows) QCOMPARE(int(save_type(r.name, r.chosen)), int(r.written));
    }

    // The question answers No to Enter and Escape, as its default and escape button, and Yes
    // only when asked for (Alt+Y, the access key its button shows).
    void questionAnswersNoUnlessYesIsChosen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    }
    void questionAnswersNoUnlessYesIsChosen() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, yes);
        QWidget owner;
        owner.show();
        QString text, caption;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            caption = box->windowTitle();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            buttons.sort();
            // Access keys act in the active window only.
            QApplication::setActiveWindow(box);
            (void)QTest::qWaitForWindowActive(box);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // A key that answers nothing must not leave the test waiting.
            if (box->isVisible()) QTimer::singleShot(500, box, [box] { box->done(-1); });
        });
        QCOMPARE(ask_question(&owner, "Discard 2 unsaved positions?", "Unsaved Positions"), yes);
        QCOMPARE(text, QString("Discard 2 unsaved positions?"));
        QCOMPARE(caption, QString("Unsaved Positions"));
        QCOMPARE(buttons, QStringList({"&No", "&Yes"}));
    }
};

QTEST_MAIN(PlatformDialogsTest)
#include "platform_dialogs_test.moc"
