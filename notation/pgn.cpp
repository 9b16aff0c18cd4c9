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

std::string pgn_tags(const Position& start, int depth, int number, const std::string& themes,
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
    return out;
}

// Appends "{comment}", wrapping like moves, word by word.
void add_comment(std::vector<std::string>& tokens, const std::string& comment) {
    const std::size_t first = tokens.size();
    std::size_t start = 0;
    for (std::size_t end; (end = comment.find(' ', start)) != std::string::npos; start = end + 1)
        tokens.push_back(comment.substr(start, end - start));
    tokens.push_back(comment.substr(start));
    tokens[first].insert(tokens[first].begin(), '{');
    tokens.back().push_back('}');
}

// Appends one move with its number (when White's or numbered), glyph and comment; returns
// whether a comment was written, after which a Black move needs its number again.
bool add_tree_move(std::vector<std::string>& tokens, const Position& p, const PgnMove& m, int ply,
                   bool numbered) {
    // A number stays on the line of its move.
    std::string text = ply % 2 == 0 || numbered ? move_number(ply) + ' ' : std::string();
    Position q = p;
    text += write_standard_san(m.move, q);
    tokens.push_back(std::move(text));
    if (m.nag) {
        std::string glyph = std::to_string(m.nag);
        glyph.insert(glyph.begin(), '$');
        tokens.push_back(std::move(glyph));
    }
    if (m.comment.empty()) return false;
    add_comment(tokens, m.comment);
    return true;
}

// The line that starts with alternatives[0] (played in p at ply), its alternatives as
// variations after it, then its continuation.
void add_tree(std::vector<std::string>& tokens, const Position& p,
              const std::vector<PgnMove>& alternatives, int ply, bool numbered) {
    if (alternatives.empty()) return;
    const PgnMove& main = alternatives[0];
    bool renumber = add_tree_move(tokens, p, main, ply, numbered);
    for (std::size_t v = 1; v < alternatives.size(); ++v) {
        const std::size_t first = tokens.size();
        const PgnMove& alt = alternatives[v];
        add_tree_move(tokens, p, alt, ply, true);
        Position after = p;
        make_move(after, alt.move);
        add_tree(tokens, after, alt.next, ply + 1, !alt.comment.empty());
        tokens[first] = "(" + tokens[first];
        tokens.back() += ')';
        renumber = true;
    }
    Position after = p;
    make_move(after, main.move);
    add_tree(tokens, after, main.next, ply + 1, renumber);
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
    std::vector<PgnMove> first;
    for (const std::vector<Move>& line : lines) {
        PgnMove root;
        PgnMove* at = &root;
        for (Move m : line) {
            at->next.push_back({m, 0, {}, {}});
            at = &at->next.back();
        }
        first.push_back(std::move(root.next.front()));
    }
    return write_pgn_tree(start, depth, number, first, themes, source);
}

std::string write_pgn_tree(const Position& start, int depth, int number,
                           const std::vector<PgnMove>& first, const std::string& themes,
                           const std::vector<PgnTag>& source, const std::string& comment) {
    std::string out = pgn_tags(start, depth, number, themes, source);
    if (first.empty()) {
        out += "*\n\n";
        return out;
    }
    // Numbering counts from White's first move, as the FEN's move number 1 says.
    std::vector<std::string> tokens;
    if (!comment.empty()) add_comment(tokens, comment);
    add_tree(tokens, start, first, start.side_to_move == white ? 0 : 1, true);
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
