#include "render/workbook.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/makemove.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/depths.h"
#include "problem/directmate.h"
#include "problem/epd_claims.h"
#include "problem/solution_forms.h"
#include "problem/solution_lines.h"
#include "render/board_drawing.h"

bool read_workbook_problem(const std::string& line, WorkbookProblem& problem, std::string& error) {
    StatedProblem stated;
    if (!read_stated_problem(line, stated, error)) return false;
    problem = {stated.start, stated.depth, std::move(stated.themes)};
    return true;
}

bool workbook_problem_from_board(const std::string& board_text, int depth, WorkbookProblem& problem,
                                 std::string& error) {
    WorkbookProblem read;
    if (!read_fen(board_text, read.start, error)) return false;
    read.depth = depth;
    problem = std::move(read);
    return true;
}

std::vector<SolutionLine> workbook_solution(const WorkbookProblem& problem, SolutionDetail detail) {
    Position p = problem.start;
    // The problemists' forms, as solve --solution writes them: the short one shows the
    // defences that matter (and those that refute a try), the full one the set play, every
    // defence with its threat, zz and duals, and the try play: both need the tries.
    const bool short_form = detail == SolutionDetail::main_lines;
    const ProblemAnalysis a = analyse_problem(p, problem.depth, true);
    std::vector<SolutionLine> out;
    for (const FormLine& line : solution_form(
             p, a, problem.depth, short_form ? SolutionForm::short_form : SolutionForm::full_form,
             write_standard_san))
        out.push_back({line.indent, line.text});
    return out;
}

namespace {

constexpr int pdf_resolution = 300;  // device units per inch
const char* const text_family = "DejaVu Sans";

QFont text_font(qreal points, bool bold = false, bool italic = false) {
    QFont font(text_family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Without ligatures, so that "fi" is read back from the document as two letters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

qreal millimetres(qreal mm) {
    return mm * pdf_resolution / 25.4;
}

std::string title_of(const std::vector<WorkbookProblem>& problems) {
    int low = deepest_depth, high = 1;
    for (const WorkbookProblem& p : problems) {
        low = std::min(low, p.depth);
        high = std::max(high, p.depth);
    }
    const std::string count =
        std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems");
    if (problems.empty()) return "No problems";
    if (low == high) return "Mate in " + std::to_string(low) + ": " + count;
    return "Mate in " + std::to_string(low) + " to " + std::to_string(high) + ": " + count;
}

std::string caption_of(const WorkbookProblem& p, std::size_t number) {
    return std::to_string(number) + ". " + (p.start.side_to_move == white ? "White" : "Black") +
           " to move, mate in " + std::to_string(p.depth);
}

// The problemists' stipulation and count: "#2 (5+3)", mate in 2 with 5 White men and 3 Black,
// kings included.
std::string count_of(const WorkbookProblem& p) {
    return problem_caption(p.start, p.depth);
}

// Text sizes in points: the largest first, each shrunk in steps down to the smallest that is
// still read with ease. What does not fit at the smallest is never cut: a caption rules out
// the grid, themes are left out.
constexpr qreal title_points = 15, smallest_title_points = 10;
constexpr qreal caption_points = 9.5, smallest_caption_points = 6;
constexpr qreal themes_points = 8, smallest_themes_points = 6;
constexpr qreal points_step = 0.25;
constexpr int most_theme_lines = 4;
// Measured widths are kept this much short of the room, for the small differences between
// the metrics and the glyphs drawn.
constexpr qreal width_slack = 0.98;

// text in lines no wider than width, broken at blanks (of any kind, as many as there are);
// none when a word alone is wider.
QStringList wrap(const QString& text, const QFontMetricsF& metrics, qreal width) {
    QStringList lines;
    for (const QString& word : text.simplified().split(' ', Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width) return {};
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + ' ' + word) <= width)
            lines.back() += ' ' + word;
        else
            lines.push_back(word);
    }
    return lines;
}

// How the text under the diagrams is set for one grid, the same in every cell.
struct CaptionSet {
    QFont caption, themes;
    qreal caption_line = 0, themes_line = 0;
    int theme_lines = 0;                   // 0 when the themes are left out
    std::vector<QStringList> themes_text;  // each distinct themes text as wrapped
    bool counts = false;
    qreal height = 0;  // from the foot of the board to that of the last line

    qreal themes_top() const { return caption_line * (counts ? 2.3 : 1.3) + themes_line * 0.15; }
};

// The text under the diagrams, one caption and count per problem, and what the grid is
// measured by.
struct PageText {
    std::vector<QString> captions, counts;
    std::vector<QString> themes;         // distinct, non-empty
    std::vector<std::size_t> themes_of;  // per problem, its index in themes (themes.size(): none)
    QString widest_caption, widest_count;
};

class WorkbookPainter {
  public:
    WorkbookPainter(QPdfWriter& writer, const WorkbookLayout& layout)
        : writer_(writer), layout_(layout), painter_(&writer) {
        page_ = QRectF(0, 0, writer.width(), writer.height());
    }

    void diagrams(const std::vector<WorkbookProblem>& problems, const std::string& title_text) {
        const QString title = QString::fromStdString(title_text);
        const std::vector<QString> title_lines = fit_title(title);
        const qreal title_line = QFontMetricsF(title_font_, &writer_).height();
        const qreal title_height = title_line * (static_cast<qreal>(title_lines.size()) + 0.8);
        const QRectF area(page_.left(), page_.top() + title_height, page_.width(),
                          page_.height() - title_height - footer_height());
        const PageText text = page_text(problems);
        const Grid grid = choose_grid(area.size(), text);
        const CaptionSet& set = grid.captions;

        painter_.setFont(title_font_);
        for (std::size_t k = 0; k < title_lines.size(); ++k)
            painter_.drawText(
                QRectF(page_.left(), page_.top() + k * title_line, page_.width(), title_line),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, title_lines[k]);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const int cell = static_cast<int>(i % static_cast<std::size_t>(layout_.per_page));
            if (i > 0 && cell == 0) new_page();
            const qreal centre = area.left() + (cell % grid.columns + 0.5) * grid.cell_width;
            const qreal top = area.top() + (cell / grid.columns) * grid.cell_height;
            const WorkbookProblem& p = problems[i];
            const BoardGeometry board = fit_board(
                QRectF(centre - grid.board_width / 2, top, grid.board_width, grid.board_height),
                false, layout_.side_marks);
            draw_board(painter_, board, board_pieces(p.start));
            if (layout_.side_marks) draw_side_mark(painter_, board, p.start.side_to_move);

            const qreal text_width = grid.cell_width - gap();
            auto line_box = [&](qreal y, qreal height) {
                return QRectF(centre - text_width / 2, top + grid.board_height + y, text_width,
                              height);
            };
            const int centred = Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;
            painter_.setFont(set.caption);
            painter_.drawText(line_box(set.caption_line * 0.3, set.caption_line), centred,
                              text.captions[i]);
            if (set.counts)
                painter_.drawText(line_box(set.caption_line * 1.3, set.caption_line), centred,
                                  text.counts[i]);
            if (set.theme_lines > 0 && text.themes_of[i] < text.themes.size()) {
                painter_.setFont(set.themes);
                const QStringList& lines = set.themes_text[text.themes_of[i]];
                for (qsizetype k = 0; k < lines.size(); ++k)
                    painter_.drawText(
                        line_box(set.themes_top() + k * set.themes_line, set.themes_line), centred,
                        lines[k]);
            }
        }
    }

    void solutions(const std::vector<WorkbookProblem>& problems) {
        new_page();
        const QFont heading = text_font(13, true), number_font = text_font(9, true),
                    line_font = text_font(9);
        const qreal heading_height = QFontMetricsF(heading, &writer_).height() * 1.8;
        painter_.setFont(heading);
        painter_.drawText(QRectF(page_.left(), page_.top(), page_.width(), heading_height),
                          Qt::AlignLeft | Qt::AlignTop, "Solutions");
        const QFontMetricsF metrics(line_font, &writer_);
        const qreal line = metrics.height(), indent = millimetres(4), column_gap = millimetres(8);
        const qreal number_width = QFontMetricsF(number_font, &writer_).horizontalAdvance("0000. ");
        const qreal column_width = (page_.width() - column_gap) / 2;
        const qreal top = page_.top() + heading_height, bottom = page_.bottom() - footer_height();
        int column = 0;
        qreal y = top;

        auto next_column = [&] {
            if (++column == 2) {
                new_page();
                column = 0;
            }
            y = top;
        };
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const std::vector<SolutionLine> lines =
                workbook_solution(problems[i], layout_.solutions);
            // Every line's box, wrapped to the column.
            std::vector<QRectF> boxes;
            qreal entry_height = 0;
            for (const SolutionLine& l : lines) {
                const qreal width = column_width - number_width - l.indent * indent;
                const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap,
                                                        QString::fromStdString(l.text));
                boxes.push_back(QRectF(0, 0, width, std::max(line, box.height())));
                entry_height += boxes.back().height();
            }
            // An entry stays in one column unless it is taller than a column.
            if (y > top && y + entry_height > bottom) next_column();
            const qreal x = page_.left() + column * (column_width + column_gap);
            painter_.setFont(number_font);
            painter_.drawText(QRectF(x, y, number_width, line), Qt::AlignLeft | Qt::AlignTop,
                              QString("%1.").arg(i + 1));
            painter_.setFont(line_font);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (y + boxes[k].height() > bottom && y > top) next_column();
                const qreal left = page_.left() + column * (column_width + column_gap) +
                                   number_width + lines[k].indent * indent;
                painter_.drawText(QRectF(left, y, boxes[k].width(), boxes[k].height()),
                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                  QString::fromStdString(lines[k].text));
                y += boxes[k].height();
            }
            y += line * 0.5;
        }
        end_page();
    }

  private:
    // Cells of a page: a board with its labels (and the band of its side mark) above the
    // captions.
    struct Grid {
        int columns = 1;
        qreal cell_width = 0, cell_height = 0;
        qreal square = 0, board_width = 0, board_height = 0;
        CaptionSet captions;
    };

    static qreal gap() { return millimetres(5); }

    qreal footer_height() const { return QFontMetricsF(text_font(8), &writer_).height() * 1.5; }

    // The title on one line, shrunk to the page's width down to smallest_title_points, beyond
    // which it wraps at that size (a word wider than the page broken where it reaches the edge).
    std::vector<QString> fit_title(const QString& title) {
        const qreal width = page_.width() * width_slack;
        for (qreal points = title_points;; points -= points_step) {
            title_font_ = text_font(points, true);
            const QFontMetricsF metrics(title_font_, &writer_);
            if (metrics.horizontalAdvance(title) <= width) return {title};
            if (points <= smallest_title_points) break;
        }
        const QFontMetricsF metrics(title_font_, &writer_);
        std::vector<QString> lines;
        for (QString word : title.split(' ', Qt::SkipEmptyParts)) {
            if (!lines.empty() && metrics.horizontalAdvance(lines.back() + ' ' + word) <= width) {
                lines.back() += ' ' + word;
                continue;
            }
            while (metrics.horizontalAdvance(word) > width) {
                qsizetype fits = 1;
                while (metrics.horizontalAdvance(word.left(fits + 1)) <= width) ++fits;
                lines.push_back(word.left(fits));
                word.remove(0, fits);
            }
            lines.push_back(word);
        }
        return lines;
    }

    PageText page_text(const std::vector<WorkbookProblem>& problems) const {
        PageText text;
        const QFontMetricsF metrics(text_font(caption_points), &writer_);
        qreal widest_caption = -1, widest_count = -1;
        std::map<std::string, std::size_t> themes;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            text.captions.push_back(QString::fromStdString(caption_of(problems[i], i + 1)));
            text.counts.push_back(QString::fromStdString(count_of(problems[i])));
            if (const qreal w = metrics.horizontalAdvance(text.captions.back());
                w > widest_caption) {
                widest_caption = w;
                text.widest_caption = text.captions.back();
            }
            if (const qreal w = metrics.horizontalAdvance(text.counts.back()); w > widest_count) {
                widest_count = w;
                text.widest_count = text.counts.back();
            }
            if (!problems[i].themes.empty()) themes.emplace(problems[i].themes, 0);
        }
        for (auto& [t, index] : themes) {
            index = text.themes.size();
            text.themes.push_back(QString::fromStdString(t));
        }
        for (const WorkbookProblem& p : problems)
            text.themes_of.push_back(p.themes.empty() ? text.themes.size() : themes.at(p.themes));
        return text;
    }

    // The captions for cells whose text is width wide: false when the widest caption does not
    // fit on one line even at smallest_caption_points. Themes that do not fit in
    // most_theme_lines at smallest_themes_points are left out.
    bool fit_captions(const PageText& text, qreal width, bool themes, CaptionSet& set) const {
        width *= width_slack;
        set = CaptionSet{};
        set.counts = layout_.counts;
        for (qreal points = caption_points;; points -= points_step) {
            if (points < smallest_caption_points) return false;
            set.caption = text_font(points);
            const QFontMetricsF metrics(set.caption, &writer_);
            if (metrics.horizontalAdvance(text.widest_caption) <= width &&
                (!set.counts || metrics.horizontalAdvance(text.widest_count) <= width)) {
                set.caption_line = metrics.height();
                break;
            }
        }
        set.height = set.caption_line * (set.counts ? 2.3 : 1.3);
        if (!themes || text.themes.empty()) return true;
        // Never larger than the caption they stand under, as at full size, but for the
        // smallest size, which is taken under the smallest captions too.
        const qreal largest = std::max(
            smallest_themes_points,
            std::min(themes_points, set.caption.pointSizeF() * themes_points / caption_points));
        for (qreal points = largest; points >= smallest_themes_points; points -= points_step) {
            const QFont font = text_font(points, false, true);
            const QFontMetricsF metrics(font, &writer_);
            int lines = 0;
            std::vector<QStringList> wrapped;
            for (const QString& t : text.themes) {
                wrapped.push_back(wrap(t, metrics, width));
                const qsizetype n = wrapped.back().size();
                lines = n == 0 ? most_theme_lines + 1 : std::max(lines, static_cast<int>(n));
                if (lines > most_theme_lines) break;
            }
            if (lines <= most_theme_lines) {
                set.themes = font;
                set.themes_line = metrics.height();
                set.theme_lines = lines;
                set.themes_text = std::move(wrapped);
                set.height = set.themes_top() + lines * set.themes_line;
                break;
            }
        }
        return true;
    }

    // The grid of per_page cells with the largest boards whose captions fit. The themes are
    // shown unless that takes the boards below three quarters of the size they could have
    // without them.
    Grid choose_grid(QSizeF area, const PageText& text) const {
        constexpr qreal smallest_board_with_themes = 0.75;
        Grid with_themes, without_themes;
        for (int columns = 1; columns <= layout_.per_page; ++columns) {
            for (const bool themes : {false, true}) {
                if (themes && (!layout_.themes || text.themes.empty())) continue;
                Grid grid;
                if (!fit_grid(area, text, columns, themes, grid)) continue;
                Grid& best = themes ? with_themes : without_themes;
                if (grid.square > best.square) best = grid;
            }
        }
        return with_themes.square >= smallest_board_with_themes * without_themes.square
                   ? with_themes
                   : without_themes;
    }

    // The grid of columns columns, false when its captions or its boards do not fit.
    bool fit_grid(QSizeF area, const PageText& text, int columns, bool themes, Grid& grid) const {
        const int rows = (layout_.per_page + columns - 1) / columns;
        grid.columns = columns;
        grid.cell_width = area.width() / columns;
        grid.cell_height = area.height() / rows;
        if (!fit_captions(text, grid.cell_width - gap(), themes, grid.captions)) return false;
        // Themes that fit no size of this grid leave it to the grid without them.
        if (themes && grid.captions.theme_lines == 0) return false;
        const qreal room = grid.cell_height - gap() - grid.captions.height;
        if (room <= 0) return false;
        const BoardGeometry board =
            fit_board(QRectF(0, 0, grid.cell_width - gap(), room), false, layout_.side_marks);
        grid.square = board.square;
        grid.board_width = 8 * board.square + (layout_.side_marks ? 2 : 1) * board.band;
        grid.board_height = 8 * board.square + board.band;
        return true;
    }

    // The page number at the foot of the page.
    void end_page() {
        painter_.setFont(text_font(8));
        painter_.drawText(
            QRectF(page_.left(), page_.bottom() - footer_height(), page_.width(), footer_height()),
            Qt::AlignHCenter | Qt::AlignBottom, QString::number(page_number_));
    }

    void new_page() {
        end_page();
        writer_.newPage();
        ++page_number_;
    }

    QPdfWriter& writer_;
    const WorkbookLayout& layout_;
    QPainter painter_;
    QRectF page_;
    QFont title_font_;
    int page_number_ = 1;
};

}  // namespace

QByteArray write_workbook(const std::vector<WorkbookProblem>& problems,
                          const WorkbookLayout& layout) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(pdf_resolution);
        writer.setPageSize(
            QPageSize(layout.paper == Paper::letter ? QPageSize::Letter : QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        const std::string title = layout.title.empty() ? title_of(problems) : layout.title;
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator("Vornisk");
        WorkbookPainter pages(writer, layout);
        pages.diagrams(problems, title);
        pages.solutions(problems);
    }
    return bytes;
}
