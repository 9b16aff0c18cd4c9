// Solving a problem on the diagram window's board, driven as a person drives it: clicks and
// drags on squares, the buttons and their keys. What the board answers comes from the solving
// model, which has its own tests; these check that the window shows it.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <string>

#include "core/makemove.h"
#include "core/tables.h"
#include "notation/coordinates.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/directmate.h"
#include "problem/solving_model.h"
#include "tests/support/board.h"
#include "ui/diagram.h"

namespace {

Position read_position(const std::string& text) {
    Position p;
    std::string error;
    if (!read_fen(text, p, error)) qFatal("bad test position %s: %s", text.c_str(), error.c_str());
    return p;
}

QPoint centre(const DiagramWindow& d, const char* square) {
    return d.board->square_rect(square_at(square)).center();
}

void click(DiagramWindow& d, const char* square) {
    QTest::mouseClick(d.board, Qt::LeftButton, {}, centre(d, square));
}

void drag(DiagramWindow& d, const char* from, const char* to) {
    QTest::mousePress(d.board, Qt::LeftButton, {}, centre(d, from));
    const QPoint a = centre(d, from), b = centre(d, to);
    QTest::mouseMove(d.board, (a + b) / 2);
    QTest::mouseMove(d.board, b);
    QTest::mouseRelease(d.board, Qt::LeftButton, {}, b);
}

// Plays from-to by two clicks.
void move(DiagramWindow& d, const char* from, const char* to) {
    click(d, from);
    click(d, to);
}

QString status(const DiagramWindow& d) {
    return d.status->text();
}

std::string placement_of(const std::string& fen) {
    return fen.substr(0, fen.find(' '));
}

// The board shows the position reached from text by the moves, named as move_by_name reads them.
std::string after(const std::string& text, std::initializer_list<Move> moves) {
    Position p = read_position(text);
    for (const Move m : moves) make_move(p, m);
    return write_fen_fields(p);
}

QMenu* open_popup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

const char* const two_keys = "k7/8/2K5/8/6p1/8/3R4/2N5 w - -";  // #2: Kc7, Kb6

}  // namespace

class DiagramPlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DiagramWindow> d;

    void show(const char* text, const char* keys, int depth) {
        d = build_diagram_window();
        show_problem(*d, text, keys, depth, 1);
        QVERIFY(QTest::qWaitForWindowExposed(d->window));
    }

    // Plays m by two clicks, choosing its promotion piece in the menu that asks for it.
    void play_by_clicks(Move m) {
        click(*d, square_name(move_from(m)).c_str());
        click(*d, square_name(move_to(m)).c_str());
        if (move_promotion(m) == 0) return;
        QMenu* menu = open_popup();
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->data().toInt() == move_promotion(m)) a->trigger();
        menu->close();
    }

  private slots:
    void cleanup() { d.reset(); }

    // A click picks the man up and marks exactly its legal destinations; a second click on it
    // puts it down; a man of the defender, or an empty square, is not picked.
    void pickingShowsTheDestinations() {
        show(two_keys, "Kc7 Kb6", 2);
        click(*d, "c6");
        QCOMPARE(d->board->marks.picked, square_at("c6"));
        QCOMPARE(QString::fromStdString(square_list(d->board->marks.targets)),
                 QString("c7 d7 b6 d6 b5 c5 d5"));
        click(*d, "c6");
        QCOMPARE(d->board->marks.picked, no_square);
        click(*d, "d2");
        QCOMPARE(QString::fromStdString(square_list(d->board->marks.targets)),
                 QString("d8 d7 d6 d5 d4 d3 a2 b2 c2 e2 f2 g2 h2 d1"));
        for (const char* not_ours : {"a8", "g4", "e4"}) {
            click(*d, not_ours);
            QCOMPARE(d->board->marks.picked, no_square);
        }
        // A click on a square the man cannot reach plays nothing.
        click(*d, "c1");
        click(*d, "c2");
        QCOMPARE(shown_position(*d), after(two_keys, {}));
    }

    // A dragged man is drawn under the pointer, its square left empty; let go off its targets,
    // it goes back.
    void aDraggedManFollowsThePointer() {
        show(two_keys, "Kc7 Kb6", 2);
        auto white_share = [this](const char* square) {
            const QImage image = d->board->grab().toImage();
            const QRect r = d->board->square_rect(square_at(square));
            int count = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    count += image.pixelColor(x, y) == QColor(Qt::white);
            return double(count) / (r.width() * r.height());
        };
        QVERIFY(white_share("d2") > 0.1);
        QCOMPARE(white_share("e4"), 0.0);
        QTest::mousePress(d->board, Qt::LeftButton, {}, centre(*d, "d2"));
        QTest::mouseMove(d->board, centre(*d, "e3"));
        QTest::mouseMove(d->board, centre(*d, "e4"));
        QCOMPARE(white_share("d2"), 0.0);
        QVERIFY(white_share("e4") > 0.1);
        QTest::mouseRelease(d->board, Qt::LeftButton, {}, centre(*d, "e4"));
        QCOMPARE(shown_position(*d), after(two_keys, {}));
        QCOMPARE(d->board->marks.picked, no_square);
        QVERIFY(white_share("d2") > 0.1);
    }

    // A right move stays, the defence follows with the last move marked, and the mate solves
    // the problem; the board then takes no more moves.
    void rightMovesUntilSolved() {
        show(two_keys, "Kc7 Kb6", 2);
        QCOMPARE(status(*d), QString("White to play and mate in 2."));
        Position p = read_position(two_keys);
        const Move key = move_by_name(p, "c6c7");
        const MoveVerdict verdict = judge_move(p, key, 2);
        QCOMPARE(verdict.reason, MoveVerdict::right);
        move(*d, "c6", "c7");
        QCOMPARE(shown_position(*d), after(two_keys, {key}));
        QCOMPARE(status(*d), QString("1. Kc7!"));
        // The defence comes on the window's timer, or at once on the next click.
        QVERIFY(d->replies->isActive());
        QVERIFY(finish_replies(*d));
        QCOMPARE(shown_position(*d), after(two_keys, {key, verdict.reply}));
        QCOMPARE(d->board->marks.last_from, move_from(verdict.reply));
        QCOMPARE(d->board->marks.last_to, move_to(verdict.reply));
        QVERIFY(status(*d).startsWith("1. Kc7! "));
        QVERIFY(status(*d).endsWith(". White to play and mate in 1."));
        QVERIFY(d->moves->text().startsWith("1. Kc7 "));
        move(*d, "d2", "a2");
        QCOMPARE(status(*d), QString("2. Ra2# Solved."));
        QVERIFY(!d->replies->isActive());
        QCOMPARE(d->board->pickable, Bitboard{0});
        QVERIFY(!d->hint->isEnabled());
    }

    // The defence also comes by itself, on the timer.
    void theDefenceComesByItself() {
        show(two_keys, "Kc7 Kb6", 2);
        move(*d, "c6", "b6");
        const std::string before = shown_position(*d);
        QTRY_VERIFY(shown_position(*d) != before);
        QVERIFY(d->board->pickable != 0);
    }

    // A wrong move is answered by its refutation, with the sentence, and taken back; the
    // sentence stays. At the first move a try's refutation, a stalemate, and a move with several
    // escapes; a drag plays like two clicks.
    void wrongMovesAreRefutedAndTakenBack_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("try") << "kbK5/pp6/1P6/8/8/8/8/R7 w - -" << 2 << "a1"
                             << "a5" << false << "1. Ra5? a6! refutes it";
        QTest::newRow("try, dragged") << "kbK5/pp6/1P6/8/8/8/8/R7 w - -" << 2 << "a1"
                                      << "a7" << true << "1. Rxa7+? Bxa7! refutes it";
        QTest::newRow("stalemate") << "k7/8/1K6/8/8/8/8/2Q5 w - -" << 2 << "c1"
                                   << "c7" << false << "1. Qc7? stalemate";
        QTest::newRow("several escapes") << "k7/8/2K5/8/6p1/8/3R4/2N5 w - -" << 2 << "c1"
                                         << "b3" << false << "1. Nb3? ";
    }
    void wrongMovesAreRefutedAndTakenBack() {
        QFETCH(QString, problem);
        QFETCH(int, depth);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, dragged);
        QFETCH(QString, sentence);
        const std::string text = problem.toStdString();
        show(text.c_str(), "", depth);
        const std::string start = shown_position(*d);
        Position p = read_position(text);
        const Move wrong = move_by_name(p, (from + to).toStdString());
        const MoveVerdict verdict = judge_move(p, wrong, depth);
        QVERIFY(!verdict.is_right());
        if (dragged)
            drag(*d, qPrintable(from), qPrintable(to));
        else
            move(*d, qPrintable(from), qPrintable(to));
        QCOMPARE(shown_position(*d), after(text, {wrong}));
        QCOMPARE(d->board->marks.wrong_to, move_to(wrong));
        QCOMPARE(d->board->pickable, Bitboard{0});
        QVERIFY(d->moves->text().startsWith(sentence.section('?', 0, 0) + "?"));
        if (verdict.reply != no_move) {
            // The refutation, then the take-back: one tick of the timer each.
            d->replies->setInterval(0);
            QTRY_COMPARE(shown_position(*d), after(text, {wrong, verdict.reply}));
            QCOMPARE(d->board->marks.last_to, move_to(verdict.reply));
            QCOMPARE(d->board->marks.wrong_to, move_to(wrong));
        }
        QVERIFY(status(*d).startsWith(sentence));
        QVERIFY(status(*d).endsWith(QString::fromStdString(wrong_move_reason(verdict))));
        QVERIFY(finish_replies(*d));
        QCOMPARE(shown_position(*d), start);
        QCOMPARE(d->board->marks.wrong_to, no_square);
        QVERIFY(d->moves->isHidden());
        QVERIFY(status(*d).startsWith(sentence));
        QVERIFY(d->board->pickable != 0);
    }

    // Later in the problem a wrong move is answered by an escape after which no mate in the
    // moves left exists, and only that move is taken back.
    void aWrongSecondMoveGoesAlone() {
        show(two_keys, "Kc7 Kb6", 2);
        move(*d, "c6", "c7");
        finish_replies(*d);
        const std::string reached = shown_position(*d);
        move(*d, "c1", "b3");
        QVERIFY(status(*d).startsWith("2. Nb3?"));
        finish_replies(*d);
        QCOMPARE(shown_position(*d), reached);
        QVERIFY(status(*d).endsWith("it does not mate"));
    }

    // Promotion asks for the piece; each choice is judged as the move it makes, and a menu
    // closed without a choice plays nothing.
    void promotionAsksForThePiece() {
        const char* text = "k7/2P5/1K6/8/8/8/8/8 w - -";
        show(text, "c8q# c8r#", 1);
        move(*d, "c7", "c8");
        QMenu* menu = open_popup();
        QVERIFY(menu);
        QStringList choices;
        for (const QAction* a : menu->actions()) choices << a->text();
        QCOMPARE(choices, QStringList({"&Queen", "&Rook", "&Bishop", "K&night"}));
        menu->close();
        QCOMPARE(shown_position(*d), after(text, {}));
        drag(*d, "c7", "c8");
        menu = open_popup();
        QVERIFY(menu);
        menu->actions()[2]->trigger();
        menu->close();
        QVERIFY(status(*d).startsWith("1. c8=B?"));
        finish_replies(*d);
        QCOMPARE(shown_position(*d), after(text, {}));
        move(*d, "c7", "c8");
        menu = open_popup();
        menu->actions()[1]->trigger();
        menu->close();
        QCOMPARE(status(*d), QString("1. c8=R# Solved."));
        QCOMPARE(placement_of(shown_position(*d)), std::string("k1R5/8/1K6/8/8/8/8/8"));
    }

    // En passant and castling keys are played as the king's or pawn's own move.
    void enPassantAndCastlingKeys_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("placement");
        QTest::newRow("en passant") << "R7/7k/5K2/5Pp1/6N1/8/8/8 w - g6"
                                    << "f5"
                                    << "g6"
                                    << "1. fxg6# Solved."
                                    << "R7/7k/5KP1/8/6N1/8/8/8";
        QTest::newRow("castling") << "4rkr1/4p1p1/8/8/8/1B6/8/4K2R w K -"
                                  << "e1"
                                  << "g1"
                                  << "1. O-O# Solved."
                                  << "4rkr1/4p1p1/8/8/8/1B6/8/5RK1";
    }
    void enPassantAndCastlingKeys() {
        QFETCH(QString, problem);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, sentence);
        QFETCH(QString, placement);
        const std::string text = problem.toStdString();
        show(text.c_str(), "", 1);
        click(*d, qPrintable(from));
        QVERIFY(d->board->marks.targets >> square_at(to.toStdString()) & 1);
        click(*d, qPrintable(to));
        QCOMPARE(status(*d), sentence);
        QCOMPARE(placement_of(shown_position(*d)), placement.toStdString());
    }

    // With Black to move the person solving plays Black, and the moves are numbered from
    // Black's first.
    void blackToMove() {
        const char* text = "r7/8/8/8/8/1p6/PP6/KBk5 b - -";
        show(text, "Ra3", 2);
        QCOMPARE(status(*d), QString("Black to play and mate in 2."));
        click(*d, "b1");
        QCOMPARE(d->board->marks.picked, no_square);
        move(*d, "a8", "a3");
        QCOMPARE(status(*d), QString("1... Ra3!"));
        finish_replies(*d);
        QVERIFY(d->moves->text().startsWith("1... Ra3 2. "));
        QVERIFY(status(*d).endsWith("Black to play and mate in 1."));
        QVERIFY(d->board->pickable & squares("a3 b3"));
    }

    // Every legal first move, played by clicks, is called right exactly when the solver finds
    // that it forces mate in time, and a refutation shown leaves no such mate.
    void everyFirstMoveJudgedAsTheSolverDoes_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("depth");
        QTest::newRow("keys and tries") << "kbK5/pp6/1P6/8/8/8/8/R7 w - -" << 2;
        QTest::newRow("two keys") << two_keys << 2;
        QTest::newRow("Black to move") << "r7/8/8/8/8/1p6/PP6/KBk5 b - -" << 2;
        QTest::newRow("castling") << "4rkr1/4p1p1/8/8/8/1B6/8/4K2R w K -" << 2;
        QTest::newRow("en passant") << "R7/7k/5K2/5Pp1/6N1/8/8/8 w - g6" << 1;
        QTest::newRow("promotion") << "k7/2P5/1K6/8/8/8/8/8 w - -" << 1;
    }
    void everyFirstMoveJudgedAsTheSolverDoes() {
        QFETCH(QString, problem);
        QFETCH(int, depth);
        const std::string text = problem.toStdString();
        show(text.c_str(), "", depth);
        Position p = read_position(text);
        for (const Move m : legal_moves(p)) {
            play_by_clicks(m);
            const bool right = move_mates_within(p, m, depth);
            QCOMPARE(status(*d).endsWith('!') || status(*d).endsWith("Solved."), right);
            QCOMPARE(shown_position(*d), after(text, {m}));
            finish_replies(*d);
            const MoveVerdict verdict = judge_move(p, m, depth);
            if (!right && verdict.reply != no_move) {
                // The refutation named leaves no mate in the moves left.
                Position q = p;
                make_move(q, m);
                const QString reply = QString::fromStdString(write_standard_san(verdict.reply, q));
                QVERIFY(status(*d).contains(' ' + reply));
                make_move(q, verdict.reply);
                QVERIFY(depth == 1 || !mates_within(q, depth - 1));
            }
            d->start_again->click();
            QCOMPARE(shown_position(*d), after(text, {}));
        }
    }

    // Played out to the mate at every depth, each move the one the hint names (clicked, a
    // promotion chosen in its menu), each answered by the defence: solved in exactly the
    // problem's shortest mate.
    void solvedAtEveryDepth_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("depth");
        QTest::newRow("1, promotion") << "k7/2P5/1K6/8/8/8/8/8 w - -" << 1;
        QTest::newRow("2") << two_keys << 2;
        QTest::newRow("2, Black to move") << "r7/8/8/8/8/1p6/PP6/KBk5 b - -" << 2;
        QTest::newRow("3") << "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -" << 3;
        QTest::newRow("4") << "k3K3/8/8/1R6/8/8/8/8 w - -" << 4;
        QTest::newRow("5") << "k2K4/2R5/8/8/8/8/8/8 w - -" << 5;
    }
    void solvedAtEveryDepth() {
        QFETCH(QString, problem);
        QFETCH(int, depth);
        const std::string text = problem.toStdString();
        show(text.c_str(), "", depth);
        int played = 0;
        while (!status(*d).endsWith("Solved.")) {
            QVERIFY(played < depth);
            Position p = read_position(shown_position(*d));
            const Move m = hint_move(p, depth - played);
            QVERIFY(m != no_move);
            d->hint->click();
            QCOMPARE(d->board->marks.hint, move_from(m));
            play_by_clicks(m);
            ++played;
            finish_replies(*d);
            QCOMPARE(d->board->marks.hint, no_square);
        }
        Position start = read_position(text);
        QCOMPARE(played, solve_directmate(start, depth).shortest);
    }

    // Take back, Start again, Hint and Show solution, by their buttons' keys.
    void theButtonsByKeyboard() {
        show(two_keys, "Kc7 Kb6", 2);
        d->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d->window));
        QVERIFY(!d->take_back->isEnabled());
        move(*d, "c6", "c7");
        finish_replies(*d);
        const std::string reached = shown_position(*d);
        move(*d, "d2", "d3");
        // Take back during the refutation takes the wrong move back alone.
        // A button's key clicks it as the button shows it: pressed for a moment.
        QTest::keyClick(d->window, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(shown_position(*d), reached);
        QTest::keyClick(d->window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown_position(*d), after(two_keys, {}));
        QVERIFY(status(*d).startsWith("Taken back."));
        // Take back before the defence has come takes the right move back.
        move(*d, "c6", "b6");
        QTest::keyClick(d->window, Qt::Key_Backspace);
        QCOMPARE(shown_position(*d), after(two_keys, {}));
        QVERIFY(!d->replies->isActive());

        move(*d, "c6", "c7");
        finish_replies(*d);
        QTest::keyClick(d->window, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(shown_position(*d), after(two_keys, {}));
        QCOMPARE(status(*d), QString("White to play and mate in 2."));

        QTest::keyClick(d->window, Qt::Key_H, Qt::AltModifier);
        Position p = read_position(two_keys);
        const Square hinted = move_from(hint_move(p, 2));
        QTRY_COMPARE(d->board->marks.hint, hinted);
        QVERIFY(status(*d).startsWith("Hint: move the "));
        QVERIFY(status(*d).endsWith(QString(" on %1.").arg(square_name(hinted).c_str())));

        QVERIFY(d->solution_texts->isHidden());
        QTest::keyClick(d->window, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(d->solution_texts->isVisible());
        QVERIFY(d->lines->toPlainText().contains("1. Kc7! (2. Ra2#)"));
        QTest::keyClick(d->window, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(d->solution_texts->isHidden());
    }

    // The solution stays hidden on each new problem until asked for, unless the setting keeps
    // it in view, as the window showed it before it could be played.
    void theSettingKeepsTheSolutionInView() {
        show(two_keys, "Kc7 Kb6", 2);
        d->show_solution->click();
        QVERIFY(d->solution_texts->isVisible());
        show_problem(*d, "k7/2P5/1K6/8/8/8/8/8 w - -", "c8q# c8r#", 1, 2);
        QVERIFY(d->solution_texts->isHidden());
        d->always_show->click();
        QVERIFY(d->solution_texts->isVisible());
        QVERIFY(!d->show_solution->isEnabled());
        show_problem(*d, two_keys, "Kc7 Kb6", 2, 3);
        QVERIFY(d->solution_texts->isVisible());
        QVERIFY(d->keys->isVisible());
        QVERIFY(d->epd->isVisible());
    }

    // Without a problem to solve the board takes no moves.
    void nothingToSolve() {
        show("8/8/8/8/8/8/8/8 w - -", "", 2);
        QCOMPARE(d->board->pickable, Bitboard{0});
        QVERIFY(status(*d).startsWith("No position"));
        show_problem(*d, "k7/8/8/8/8/8/8/K7 w - -", "", 2, 2);
        QCOMPARE(d->board->pickable, Bitboard{0});
        QCOMPARE(status(*d), QString("No mate in 2: nothing to solve."));
        clear_problem(*d);
        QCOMPARE(status(*d), QString("No problem selected"));
        QVERIFY(!d->hint->isEnabled() && !d->start_again->isEnabled());
    }
};

QTEST_MAIN(DiagramPlayTest)
#include "diagram_play_test.moc"
