#include "web/web_page.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/makemove.h"
#include "notation/coordinates.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "problem/analysis.h"
#include "problem/solution_forms.h"
#include "problem/solving_model.h"
#include "web/page_assets.h"

namespace {

void append_html(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string html(const std::string& text) {
    std::string out;
    append_html(out, text);
    return out;
}

// A JSON string that may stand inside a script element: "<" is escaped, so no "</script" can
// appear, whatever the text.
void append_json(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<') {
            static const char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

char piece_letter(PieceCode code) {
    if (code == 0) return '.';
    const char letter = " PRNBQK"[code > 0 ? code : -code];
    return code > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
}

// "e2e4", "e7e8q": the board's own way of naming a move, and the page's key for it.
std::string move_key(Move move) {
    std::string key = square_name(move_from(move)) + square_name(move_to(move));
    if (move_promotion(move) != 0) key += "?qrnb"[move_promotion(move)];
    return key;
}

// What a move changed: each square whose content differs, then its new content (a FEN letter,
// "." for empty), then a blank and the side to move, castling and en-passant fields after it.
// The page applies it to the board it shows; the move counters it keeps itself.
std::string change_text(const Position& before, const Position& after) {
    std::string text;
    for (Square s = 0; s < 64; ++s) {
        if (before.board[s] == after.board[s]) continue;
        text += square_name(s);
        text += piece_letter(after.board[s]);
    }
    const std::string fields = write_fen_fields(after);
    text += fields.substr(fields.find(' '));
    return text;
}

std::string caption_of(const PageProblem& p, std::size_t number) {
    return std::to_string(number) + ". " + (p.start.side_to_move == white ? "White" : "Black") +
           " to move, mate in " + std::to_string(p.depth);
}

std::string title_of(const std::vector<PageProblem>& problems) {
    if (problems.empty()) return "No problems";
    int low = problems.front().depth, high = low;
    for (const PageProblem& p : problems) {
        low = std::min(low, p.depth);
        high = std::max(high, p.depth);
    }
    const std::string count =
        std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems");
    if (low == high) return "Mate in " + std::to_string(low) + ": " + count;
    return "Mate in " + std::to_string(low) + " to " + std::to_string(high) + ": " + count;
}

// The reasons wrong moves fail, each written once for the whole page and named by its index.
class ReasonTable {
  public:
    int index(const std::string& reason) {
        const auto [at, added] = indices_.try_emplace(reason, static_cast<int>(reasons_.size()));
        if (added) reasons_.push_back(reason);
        return at->second;
    }
    const std::vector<std::string>& reasons() const { return reasons_; }

  private:
    std::map<std::string, int> indices_;
    std::vector<std::string> reasons_;
};

// The problem's data for the page's script: its depth, the solver's side and every position the
// reader can reach, each as [FEN fields, hint square, {move key: answer}]. An answer is one text
// of fields joined by "|":
//   r|SAN|change|reply key|reply SAN|reply change|index of the next position    right,
//   s|SAN|change                                                                 mates,
//   w|SAN|change|reply key|reply SAN|reply change|index of the reason            wrong,
// with empty reply fields for a wrong move that leaves the defender no move (stalemate). The
// page words a wrong move as "1. Qe4? Nxg6! refutes it": number, SAN, reply, reason.
void append_problem_data(std::string& out, const PageProblem& problem, ReasonTable& reasons) {
    const std::vector<ReachedPosition> reached = reachable_positions(problem.start, problem.depth);
    out += "{\"depth\":" + std::to_string(problem.depth) + ",\"solver\":\"" +
           (problem.start.side_to_move == white ? "white" : "black") + "\",\"positions\":[";
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const ReachedPosition& node = reached[i];
        Position p = node.position;
        if (i > 0) out += ',';
        out += '[';
        append_json(out, write_fen_fields(p));
        out += ',';
        const Move hint = hint_move(p, node.moves_left);
        append_json(out, hint == no_move ? "" : square_name(move_from(hint)));
        out += ",{";
        bool first = true;
        for (const ReachedPosition::Answer& answer : node.answers) {
            if (!first) out += ',';
            first = false;
            append_json(out, move_key(answer.move));
            out += ':';
            const MoveVerdict& verdict = answer.verdict;
            std::string fields = verdict.reason == MoveVerdict::solved ? "s|"
                                 : verdict.is_right()                  ? "r|"
                                                                       : "w|";
            fields += write_standard_san(answer.move, p) + '|';
            const UndoRecord undo = make_move(p, answer.move);
            fields += change_text(node.position, p);
            if (verdict.reason != MoveVerdict::solved) {
                if (verdict.reply == no_move) {
                    fields += "|||";
                } else {
                    const Position after_move = p;
                    fields += '|' + move_key(verdict.reply) + '|' +
                              write_standard_san(verdict.reply, p) + '|';
                    const UndoRecord reply_undo = make_move(p, verdict.reply);
                    fields += change_text(after_move, p);
                    unmake_move(p, verdict.reply, reply_undo);
                }
                fields += '|' + std::to_string(verdict.is_right()
                                                   ? answer.next
                                                   : reasons.index(wrong_move_reason(verdict)));
            }
            append_json(out, fields);
            unmake_move(p, answer.move, undo);
        }
        out += "}]";
    }
    out += "]}";
}

void append_solution(std::string& out, const PageProblem& problem) {
    for (const PageProblem::Line& line : problem.solution) {
        out +=
            "<p class=\"line\" data-indent=\"" + std::to_string(std::min(line.indent, 9)) + "\">";
        append_html(out, line.text);
        out += "</p>";
    }
}

// The printed grid: columns and rows for the diagrams a page, as close to square as the page
// allows, and the size of a diagram that lets that many fit with their captions.
void append_print_layout(std::string& out, const PageLayout& layout) {
    const int per_page = std::clamp(layout.per_page, 1, 20);
    int columns = 1;
    while (columns * columns < per_page) ++columns;
    if (columns > 1 && (columns - 1) * (columns + 1) >= per_page) --columns;
    const int rows = (per_page + columns - 1) / columns;
    const bool letter = layout.paper == PagePaper::letter;
    // The page less its margins, the page's heading and, for each row, a caption and the gaps.
    constexpr double margin = 14, heading = 14, caption = 17, gap = 6;
    const double width = (letter ? 215.9 : 210) - 2 * margin;
    const double height = (letter ? 279.4 : 297) - 2 * margin - heading;
    const double board = std::min((width - gap * (columns - 1)) / columns,
                                  (height - gap * (rows - 1)) / rows - caption);
    char size[32];
    std::snprintf(size, sizeof size, "%.1fmm", board);
    out += "<style>@page{size:" + std::string(letter ? "letter" : "A4") +
           ";margin:" + std::to_string(static_cast<int>(margin)) +
           "mm}:root{--print-columns:" + std::to_string(columns) + ";--print-board:" + size +
           ";--print-title:" +
           (columns <= 2   ? "10pt"
            : columns == 3 ? "8.5pt"
                           : "7pt") +
           "}</style>\n";
}

// The start position as the printed page shows it, drawn by the styles alone: the board's
// squares and, for each man, a piece placed by its column and row as the solver sees them.
void append_print_board(std::string& out, const Position& p) {
    const bool flipped = p.side_to_move == black;
    out += "<div class=\"print-board cg-wrap\" aria-hidden=\"true\"><cg-board></cg-board>";
    static const char* const names[] = {"", "pawn", "rook", "knight", "bishop", "queen", "king"};
    for (Square s = 0; s < 64; ++s) {
        const PieceCode code = p.board[s];
        if (code == 0) continue;
        const int x = flipped ? 7 - square_file(s) : square_file(s);
        const int y = flipped ? 7 - square_row(s) : square_row(s);
        out += std::string("<piece class=\"") + (code > 0 ? "white " : "black ") +
               names[code > 0 ? code : -code] + " x" + std::to_string(x) + " y" +
               std::to_string(y) + "\"></piece>";
    }
    out += "</div>";
}

void append_problem(std::string& out, const PageProblem& problem, std::size_t number,
                    const PageLayout& layout) {
    const std::string fen = write_fen_fields(problem.start) + " 0 1";
    const char* solver = problem.start.side_to_move == white ? "White" : "Black";
    out += "<section class=\"problem\" id=\"problem-" + std::to_string(number) +
           "\" data-number=\"" + std::to_string(number) + "\" data-fen=\"" + html(fen) + "\">\n";
    out += "<h2 class=\"title\">" + html(caption_of(problem, number)) + "</h2>\n";
    out += "<p class=\"caption\">" + html(problem_caption(problem.start, problem.depth)) + "</p>\n";
    if (layout.themes && !problem.themes.empty())
        out += "<p class=\"themes\">" + html(problem.themes) + "</p>\n";
    out += "<div class=\"board-area\"><div class=\"board\"></div>";
    append_print_board(out, problem.start);
    out +=
        "<div class=\"promotion\" hidden><span>Promote to</span>"
        "<button type=\"button\" data-piece=\"q\">Queen</button>"
        "<button type=\"button\" data-piece=\"r\">Rook</button>"
        "<button type=\"button\" data-piece=\"b\">Bishop</button>"
        "<button type=\"button\" data-piece=\"n\">Knight</button>"
        "<button type=\"button\" class=\"cancel\">Cancel</button></div></div>\n";
    out += "<p class=\"status\" role=\"status\" aria-live=\"polite\">" + std::string(solver) +
           " to move and mate in " + std::to_string(problem.depth) + ".</p>\n";
    out +=
        "<div class=\"controls\">"
        "<button type=\"button\" class=\"restart\">Start again</button>"
        "<button type=\"button\" class=\"take-back\">Take back</button>"
        "<button type=\"button\" class=\"hint\">Hint</button>"
        "<button type=\"button\" class=\"show-solution\" aria-expanded=\"false\">"
        "Show solution</button></div>\n";
    out += "<p class=\"hint-text\" hidden></p>\n";
    out += "<div class=\"solution\" hidden>";
    append_solution(out, problem);
    out += "</div>\n</section>\n";
}

}  // namespace

std::vector<PageProblem::Line> short_solution(const Position& start, int depth) {
    Position p = start;
    const ProblemAnalysis a = analyse_problem(p, depth, true);
    std::vector<PageProblem::Line> out;
    for (const FormLine& line :
         solution_form(p, a, depth, SolutionForm::short_form, write_standard_san))
        out.push_back({line.indent, line.text});
    return out;
}

std::string write_web_page(const std::vector<PageProblem>& problems, const PageLayout& layout) {
    const std::string title = layout.title.empty() ? title_of(problems) : layout.title;
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing may be loaded: the page is whole in itself, and opens from disk without a network.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + html(title) + "</title>\n";
    out += "<style>\n";
    out += page_asset_board_css;
    out += "\n</style>\n<style>\n";
    out += page_asset_page_css;
    out += "\n</style>\n";
    append_print_layout(out, layout);
    out += "</head>\n<body>\n<header class=\"page-header\"><h1>" + html(title) + "</h1>";
    out += "<p id=\"solved-count\" aria-live=\"polite\">Solved 0 of " +
           std::to_string(problems.size()) + "</p></header>\n<main class=\"problems\">\n";
    // Each sheet is what one printed page holds; on the screen the problems run on as one grid.
    const std::size_t per_page = static_cast<std::size_t>(std::clamp(layout.per_page, 1, 20));
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i % per_page == 0)
            out += i == 0 ? "<div class=\"sheet\">\n" : "</div>\n<div class=\"sheet\">\n";
        append_problem(out, problems[i], i + 1, layout);
    }
    if (!problems.empty()) out += "</div>\n";
    out += "</main>\n<section class=\"solutions\"><h1>Solutions</h1>\n";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        out += "<div class=\"printed-solution\"><h2>" + std::to_string(i + 1) + ".</h2>";
        append_solution(out, problems[i]);
        out += "</div>\n";
    }
    std::string data;
    ReasonTable reasons;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) data += ",\n";
        append_problem_data(data, problems[i], reasons);
    }
    out += "</section>\n<script type=\"application/json\" id=\"problem-data\">{\"reasons\":[";
    for (std::size_t i = 0; i < reasons.reasons().size(); ++i) {
        if (i > 0) out += ',';
        append_json(out, reasons.reasons()[i]);
    }
    out += "],\"problems\":[\n" + data + "]}</script>\n<script>\n";
    out += page_asset_board_script;
    out += "\n</script>\n<script>\n";
    out += page_asset_page_js;
    out += "\n</script>\n</body>\n</html>\n";
    return out;
}
