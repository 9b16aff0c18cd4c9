#include "render/board_drawing.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Debian's fonts-dejavu-core has the chess glyphs: White's outlined set from U+2654, Black's
// solid set from U+265A, each in the order king, queen, rook, bishop, knight, pawn.
const char* const glyph_family = "DejaVu Sans";
constexpr char16_t white_glyphs = 0x2654;
constexpr char16_t black_glyphs = 0x265A;
constexpr int glyph_offset[7] = {0, 5, 2, 4, 3, 1, 0};  // by piece kind

// The glyph's outline without its holes: every contour wound like the largest one.
QPainterPath silhouette(const QPainterPath& glyph) {
    const QList<QPolygonF> contours = glyph.toSubpathPolygons();
    auto signed_area = [](const QPolygonF& c) {
        qreal area = 0;
        for (qsizetype i = 0; i < c.size(); ++i) {
            const QPointF& a = c[i];
            const QPointF& b = c[(i + 1) % c.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        return area / 2;
    };
    qreal largest = 0;
    for (const QPolygonF& c : contours)
        if (std::abs(signed_area(c)) > std::abs(largest)) largest = signed_area(c);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const QPolygonF& c : contours)
        if ((signed_area(c) > 0) == (largest > 0)) shape.addPolygon(c);
    return shape;
}

// Each piece once, centred on the origin and scaled so that a square of size 1 holds it. The
// font draws every man equally tall, so that the narrow bishop looks much smaller than the
// rest; each piece is scaled instead so that its box covers as much of the square as the
// king's (as far as it fits the square), and the pawn, no piece, keeps the font's size beside
// the king: as tall, and narrower.
constexpr qreal king_height = 0.78;    // of the square
constexpr qreal largest_piece = 0.94;  // neither height nor width beyond this

struct PieceShape {
    QPainterPath outline;
    QPainterPath fill;
};

struct PieceShapes {
    PieceShape by_code[13];  // piece code + 6
};

PieceShapes make_piece_shapes() {
    QFont font(glyph_family);
    font.setPixelSize(100);
    // Every glyph centred and scaled so that the king is king_height tall.
    auto unit_glyph = [&font](char16_t code, qreal scale) {
        QPainterPath glyph;
        glyph.addText(0, 0, font, QString(QChar(code)));
        QTransform place;
        place.scale(scale, scale);
        place.translate(-glyph.boundingRect().center().x(), -glyph.boundingRect().center().y());
        return place.map(glyph);
    };
    QPainterPath king_glyph;
    king_glyph.addText(0, 0, font, QString(QChar(white_glyphs)));
    const qreal unit = king_height / king_glyph.boundingRect().height();
    const QRectF king_box = unit_glyph(white_glyphs, unit).boundingRect();

    PieceShapes shapes;
    for (int kind = pawn; kind <= king; ++kind) {
        // Measured on White's glyph; Black's has the same outer shape.
        const QSizeF size =
            unit_glyph(white_glyphs + glyph_offset[kind], unit).boundingRect().size();
        const qreal grow =
            kind == pawn ? 1
                         : std::min({std::sqrt(king_box.width() * king_box.height() /
                                               (size.width() * size.height())),
                                     largest_piece / size.height(), largest_piece / size.width()});
        for (const PieceCode piece :
             {static_cast<PieceCode>(kind), static_cast<PieceCode>(-kind)}) {
            const char16_t first = piece > 0 ? white_glyphs : black_glyphs;
            PieceShape& shape = shapes.by_code[piece + 6];
            shape.outline = unit_glyph(first + glyph_offset[kind], unit * grow);
            shape.fill = silhouette(shape.outline);
        }
    }
    return shapes;
}

const PieceShapes& piece_shapes() {
    static const PieceShapes shapes = make_piece_shapes();
    return shapes;
}

int whole(qreal x) {
    return static_cast<int>(std::floor(x));
}

// The label band for a square size: wide enough for a digit at a readable size.
qreal label_band(qreal square, bool whole_pixels) {
    return whole_pixels ? std::max(12, whole(square) * 2 / 5) : square * 0.4;
}

}  // namespace

qreal board_extent(qreal square, bool whole_pixels) {
    return 8 * square + label_band(square, whole_pixels);
}

BoardGeometry fit_board(const QRectF& box, bool whole_pixels, bool side_mark) {
    const int bands = side_mark ? 2 : 1;
    auto width = [bands](qreal s, bool whole) { return 8 * s + bands * label_band(s, whole); };
    BoardGeometry board;
    if (whole_pixels) {
        // The largest whole s whose board fits both ways.
        int s = std::max(1, whole(std::min(box.width(), box.height())) / 8);
        while (s > 1 && (width(s, true) > box.width() || board_extent(s, true) > box.height())) --s;
        board.square = s;
    } else {
        board.square =
            std::max<qreal>(0, std::min(box.width() / (side_mark ? 8.8 : 8.4), box.height() / 8.4));
    }
    board.band = label_band(board.square, whole_pixels);
    const qreal total_width = 8 * board.square + bands * board.band;
    const qreal total_height = 8 * board.square + board.band;
    qreal x = box.left() + (box.width() - total_width) / 2 + board.band;
    qreal y = box.top() + (box.height() - total_height) / 2;
    if (whole_pixels) {
        x = whole(x);
        y = whole(y);
    }
    board.origin = {x, y};
    return board;
}

QRectF square_rect(const BoardGeometry& board, Square s) {
    return {board.origin.x() + square_file(s) * board.square,
            board.origin.y() + square_row(s) * board.square, board.square, board.square};
}

namespace {

// Translucent, so that light and dark squares stay told apart under a mark.
const QColor last_move_tint(155, 199, 0, 105);
const QColor wrong_move_tint(220, 40, 30, 110);
const QColor picked_tint(20, 85, 30, 128);
const QColor target_mark(20, 85, 30, 110);
const QColor hint_frame(30, 90, 200, 220);

void draw_marks(QPainter& painter, const BoardGeometry& board, const BoardPieces& pieces,
                const BoardMarks& marks) {
    auto tint = [&](Square s, const QColor& colour) {
        if (s != no_square) painter.fillRect(square_rect(board, s), colour);
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    tint(marks.last_from, last_move_tint);
    tint(marks.last_to, last_move_tint);
    tint(marks.wrong_from, wrong_move_tint);
    tint(marks.wrong_to, wrong_move_tint);
    tint(marks.picked, picked_tint);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (Square s = 0; s < 64; ++s) {
        if (!(marks.targets >> s & 1)) continue;
        const QRectF square = square_rect(board, s);
        if (pieces[s] == 0) {
            const qreal r = board.square * 0.15;
            painter.setBrush(target_mark);
            painter.drawEllipse(square.center(), r, r);
        } else {
            // A ring that the piece over it leaves visible at the square's edge.
            QPainterPath ring;
            ring.addRect(square);
            ring.addEllipse(square.center(), board.square * 0.5, board.square * 0.5);
            painter.fillPath(ring, target_mark);
        }
    }
    if (marks.hint != no_square) {
        const qreal width = std::max<qreal>(2, board.square / 14);
        painter.setPen(QPen(hint_frame, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            square_rect(board, marks.hint).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
}

// A piece in the painter's present state (antialiased).
void fill_piece(QPainter& painter, QPointF centre, qreal size, PieceCode piece) {
    QTransform place;
    place.translate(centre.x(), centre.y());
    place.scale(size, size);
    const PieceShape& shape = piece_shapes().by_code[piece + 6];
    painter.fillPath(place.map(shape.fill), Qt::white);
    painter.fillPath(place.map(shape.outline), Qt::black);
}

}  // namespace

void draw_piece(QPainter& painter, QPointF centre, qreal size, PieceCode piece) {
    if (piece == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fill_piece(painter, centre, size, piece);
    painter.restore();
}

void draw_board(QPainter& painter, const BoardGeometry& board, const BoardPieces& pieces,
                const QColor& label_colour, const BoardMarks* marks) {
    painter.save();
    const qreal size = board.square, band = board.band;
    const QPointF origin = board.origin;
    // The squares without antialiasing, so that neighbours meet without a seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(origin, QSizeF(8 * size, 8 * size)), light_square_colour);
    for (Square s = 0; s < 64; ++s) {
        // a8, row 0 file 0, is a light square.
        if ((square_row(s) + square_file(s)) % 2 == 1)
            painter.fillRect(square_rect(board, s), dark_square_colour);
    }
    if (marks) {
        painter.save();
        draw_marks(painter, board, pieces, *marks);
        painter.restore();
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(QPen(label_colour, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(origin, QSizeF(8 * size, 8 * size)));
    painter.setRenderHint(QPainter::Antialiasing);

    QFont label_font(glyph_family);
    label_font.setPixelSize(std::max(1, whole(std::max<qreal>(8, band * 0.65))));
    painter.setFont(label_font);
    for (int i = 0; i < 8; ++i) {
        const QRectF file_box(origin.x() + i * size, origin.y() + 8 * size, size, band);
        painter.drawText(file_box, Qt::AlignCenter, QString(QChar('a' + i)));
        const QRectF rank_box(origin.x() - band, origin.y() + i * size, band, size);
        painter.drawText(rank_box, Qt::AlignCenter, QString(QChar('8' - i)));
    }

    for (Square s = 0; s < 64; ++s)
        if (pieces[s] != 0) fill_piece(painter, square_rect(board, s).center(), size, pieces[s]);
    painter.restore();
}

void draw_side_mark(QPainter& painter, const BoardGeometry& board, Side side_to_move,
                    const QColor& colour) {
    const qreal mark = board.band * 0.6;
    const qreal rank_centre = board.square * (side_to_move == white ? 7.5 : 0.5);
    const QRectF box(board.origin.x() + 8 * board.square + (board.band - mark) / 2,
                     board.origin.y() + rank_centre - mark / 2, mark, mark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, mark / 8));
    painter.setBrush(side_to_move == white ? QColor(Qt::white) : colour);
    painter.drawRect(box);
    painter.restore();
}

void ensure_drawing_application() {
    if (QCoreApplication::instance()) return;
    // A command-line tool draws into files only; it must not need a display, and Qt's own
    // notes (a missing runtime folder, say) are no concern of its users.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    static int argc = 1;
    static char name[] = "vornisk-cli";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: a QGuiApplication must not be destroyed by the static
    // destructors, after Qt's own globals.
    new QGuiApplication(argc, argv);
}
