#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <array>
#include <iterator>

#include "core/position.h"
#include "core/types.h"

class QPainter;

// What a diagram shows, by square (0 = a8 ... 63 = h1): piece codes, 0 for an empty square.
using BoardPieces = std::array<PieceCode, 64>;

inline BoardPieces board_pieces(const Position& position) {
    BoardPieces pieces;
    std::copy(std::begin(position.board), std::end(position.board), pieces.begin());
    return pieces;
}

// Where a board and its labels stand: the a8 corner of the squares, the size of a square and
// the width of the band left of and below the squares that holds the rank digits and file
// letters. White is at the bottom.
struct BoardGeometry {
    QPointF origin;
    qreal square = 0;
    qreal band = 0;
};

// Square colours of every diagram, on screen, on paper and in images.
inline const QColor light_square_colour(240, 217, 181);
inline const QColor dark_square_colour(181, 136, 99);

// The largest board with its labels that fits box, centred in it. With whole_pixels the
// square size and corner are whole numbers, so that a screen shows sharp square edges. With
// side_mark, a band as wide as the labels' is kept right of the squares for draw_side_mark.
BoardGeometry fit_board(const QRectF& box, bool whole_pixels, bool side_mark = false);

// Width and height that a board with squares of the given size takes with its labels.
qreal board_extent(qreal square, bool whole_pixels);

QRectF square_rect(const BoardGeometry& board, Square s);

// What a board that is played on shows over its squares, under the pieces. no_square marks
// nothing.
struct BoardMarks {
    // The last move played, tinted so that the eye finds it.
    Square last_from = no_square;
    Square last_to = no_square;
    // A move shown only to be taken back (a wrong one), tinted red.
    Square wrong_from = no_square;
    Square wrong_to = no_square;
    // The man picked up, and the squares it may go to: a dot on an empty square, a ring
    // round a man it would take.
    Square picked = no_square;
    Bitboard targets = 0;
    // The man that a hint names, framed.
    Square hint = no_square;
};

// Draws the squares, a frame, the labels (in label_colour, as text), the marks when given
// and the pieces, each a chess glyph of DejaVu Sans drawn as an outline: black over its own
// silhouette in white, so that the square never shows through a piece. Needs a
// QGuiApplication (for the font).
void draw_board(QPainter& painter, const BoardGeometry& board, const BoardPieces& pieces,
                const QColor& label_colour = Qt::black, const BoardMarks* marks = nullptr);

// Draws one piece as draw_board does, centred on centre in a square of side size: for a man
// dragged over the board.
void draw_piece(QPainter& painter, QPointF centre, qreal size, PieceCode piece);

// Draws the side to move's mark in the band that fit_board keeps with side_mark: a small
// square beside that side's first rank, empty (white, framed) for White and filled for Black.
void draw_side_mark(QPainter& painter, const BoardGeometry& board, Side side_to_move,
                    const QColor& colour = Qt::black);

// Makes a QGuiApplication on the offscreen platform when the process has none, so that a
// command-line tool can draw with fonts without a display. Call on the main thread.
void ensure_drawing_application();
