#include "notation/pgn.h"

#include "core/makemove.h"
#include "notation/epd.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"
#include "notation/text_file.h"

namespace {

// PGN's export format keeps move text lines below 80 characters.
constexpr std::size_t movetext_width = 79;

void add_tag(std::string& out, const char* name, const std::string& value) {
    out += '[';
    out += name;
    out += " \"";
    out += value;
    out += "\"]\n";
}

// Appends the tokens of line[begin, end) played from p, which is left after the last of them.
// ply counts half-moves from the game's start, so that move numbers follow it. A Black move
// carries its number only when numbered is set: at the start of a variation or after one.
void add_moves(std::vector<std::string>& tokens, Position& p, const std::vector<Move>& line,
               std::size_t begin, std::size_t end, int ply, bool numbered) {
    for (std::size_t i = begin; i < end; ++i, ++ply) {
        if (ply % 2 == 0 || (i == begin && numbered)) tokens.push_back(move_number(ply));
        tokens.push_back(write_standard_san(line[i], p));
        make_move(p, line[i]);
    }
}

void wrap_tokens(std::string& out, const std::vector<std::string>& tokens) {
    std::size_t column = 0;
    for (const std::string& t : tokens) {
        if (column > 0 && column + 1 + t.size() > movetext_width) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += t;
        column += t.size();
    }
    out += '\n';
}

}  // namespace

std::vector<PgnTag> source_tags(const std::vector<EpdOperation>& operations) {
    const EpdOperation* author = nullptr;
    const EpdOperation* origin = nullptr;
    const EpdOperation* id = nullptr;
    const EpdOperation* annotator = nullptr;
    for (const EpdOperation& op : operations) {
        const EpdOperation** slot = op.opcode == "author"      ? &author
                                    : op.opcode == "source"    ? &origin
                                    : op.opcode == "id"        ? &id
                                    : op.opcode == "annotator" ? &annotator
                                                               : nullptr;
        if (slot && !*slot) *slot = &op;
    }
    std::vector<PgnTag> tags;
    auto add = [&](const char* name, const EpdOperation* op) {
        if (!op) return;
        std::string value;
        for (char c : op->operands) {
            if (c == '"' || c == '\\') value += '\\';
            value += c;
        }
        tags.push_back({name, value});
    };
    add("Event", origin ? origin : id);
    add("White", author);
    add("Annotator", annotator);
    return tags;
}

std::string write_pgn_game(const Position& start, int depth, int number,
                           const std::vector<std::vector<Move>>& lines, const std::string& themes,
                           const std::vector<PgnTag>& source) {
    std::string out;
    std::vector<bool> used(source.size());
    // A roster tag's value, or the source's in its place.
    auto roster = [&](const char* name, const std::string& value) {
        for (std::size_t i = 0; i < source.size(); ++i)
            if (source[i].name == name) {
                used[i] = true;
                return add_tag(out, name, source[i].value);
            }
        add_tag(out, name, value);
    };
    roster("Event", "Mate in " + std::to_string(depth));
    roster("Site", "?");
    roster("Date", "????.??.??");
    roster("Round", std::to_string(number));
    roster("White", "?");
    roster("Black", "?");
    add_tag(out, "Result", "*");
    add_tag(out, "SetUp", "1");
    add_tag(out, "FEN", write_fen_fields(start) + " 0 1");
    if (!themes.empty()) add_tag(out, "Themes", themes);
    for (std::size_t i = 0; i < source.size(); ++i)
        if (!used[i]) add_tag(out, source[i].name.c_str(), source[i].value);
    out += '\n';

    // Numbering counts from White's first move, as the FEN's move number 1 says.
    const int first_ply = start.side_to_move == white ? 0 : 1;
    std::vector<std::string> tokens;
    if (lines.empty()) {
        out += "*\n\n";
        return out;
    }
    Position main = start;
    add_moves(tokens, main, lines[0], 0, 1, first_ply, true);
    for (std::size_t v = 1; v < lines.size(); ++v) {
        Position p = start;
        const std::size_t first = tokens.size();
        add_moves(tokens, p, lines[v], 0, lines[v].size(), first_ply, true);
        tokens[first] = "(" + tokens[first];
        tokens.back() += ')';
    }
    add_moves(tokens, main, lines[0], 1, lines[0].size(), first_ply + 1, lines.size() > 1);
    tokens.push_back("*");
    wrap_tokens(out, tokens);
    out += '\n';
    return out;
}

bool save_pgn_file(const std::string& path, const std::vector<std::string>& games,
                   std::string& error) {
    std::string text;
    for (const std::string& game : games) text += game;
    return save_text_file(path, text, error);
}
