#include "notation/popeye.h"

#include "core/types.h"
#include "notation/coordinates.h"
#include "notation/fen.h"

namespace {

// The order problemists list men in, with Popeye's English letters (S for a knight).
constexpr PieceCode listed_kinds[] = {king, queen, rook, bishop, knight, pawn};
constexpr char popeye_letter[7] = {0, 'P', 'R', 'S', 'B', 'Q', 'K'};

// " Kc8 Ra1h1 Pb6": side's men, a kind at a time, its squares in board order.
std::string men_of(const Position& p, int sign) {
    std::string text;
    for (PieceCode kind : listed_kinds) {
        std::string squares;
        for (Square s = 0; s < 64; ++s)
            if (p.board[s] == sign * kind) squares += square_name(s);
        if (!squares.empty()) text += std::string(" ") + popeye_letter[kind] + squares;
    }
    return text;
}

// The kings and rooks standing where castling starts without the right to castle, which
// Popeye would otherwise let castle: a king without either right, a rook without its side's.
std::string castling_men(const Position& p) {
    std::string squares;
    for (int sign : {1, -1}) {
        const Square e = sign > 0 ? 60 : 4, a = sign > 0 ? 56 : 0, h = sign > 0 ? 63 : 7;
        const int king_side = sign > 0 ? white_king_side : black_king_side;
        const int queen_side = sign > 0 ? white_queen_side : black_queen_side;
        if (p.board[e] != sign * king) continue;
        if (!(p.castling_rights & (king_side | queen_side))) squares += square_name(e);
        if (p.board[a] == sign * rook && !(p.castling_rights & queen_side))
            squares += square_name(a);
        if (p.board[h] == sign * rook && !(p.castling_rights & king_side))
            squares += square_name(h);
    }
    return squares;
}

}  // namespace

std::string problem_caption(const Position& position, int depth) {
    int white_men = 0, black_men = 0;
    for (PieceCode code : position.board) {
        white_men += code > 0;
        black_men += code < 0;
    }
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "#" + std::string.
    std::string caption = "#";
    caption += std::to_string(depth);
    caption += " (";
    caption += std::to_string(white_men);
    caption += '+';
    caption += std::to_string(black_men);
    caption += ')';
    return caption;
}

std::string popeye_remark(const std::string& text) {
    const std::string command = "Remark ";
    const std::size_t room = popeye_line_limit - command.size();
    std::string lines;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.size();
        if (end - begin > room) {
            // The last blank that leaves the line within the limit; none: cut the word.
            const std::size_t blank = text.rfind(' ', begin + room);
            end = blank != std::string::npos && blank > begin ? blank : begin + room;
        }
        lines += command + text.substr(begin, end - begin) + "\n";
        begin = end;
        while (begin < text.size() && text[begin] == ' ') ++begin;
    }
    return lines;
}

std::string write_popeye_problem(const Position& position, int depth, bool first,
                                 const std::string& title, const std::string& keys) {
    std::string text = first ? "BeginProblem\n" : "NextProblem\n";
    if (!title.empty()) text += popeye_line("Title", title);
    text +=
        popeye_remark(problem_caption(position, depth) + " Forsyth " + write_fen_fields(position));
    if (!keys.empty()) text += popeye_remark("Key " + keys);
    text += "Pieces\n";
    text += "  White" + men_of(position, 1) + "\n";
    text += "  Black" + men_of(position, -1) + "\n";
    text += "Stipulation #" + std::to_string(depth) + "\n";
    std::string options;
    if (position.side_to_move == black) options += " HalfDuplex";
    if (const Square ep = position.ep_square; ep != no_square) {
        // The double step just played: from beyond the square, over it, to the pawn's square.
        const int step = position.side_to_move == white ? 8 : -8;
        options +=
            " EnPassant " + square_name(ep - step) + square_name(ep) + square_name(ep + step);
    }
    if (const std::string castling = castling_men(position); !castling.empty())
        options += " NoCastling " + castling;
    if (!options.empty()) text += "Option" + options + "\n";
    return text;
}

std::string popeye_line(const std::string& command, const std::string& text) {
    const std::string line = command + ' ' + text;
    return line.size() <= popeye_line_limit ? line + '\n' : popeye_remark(line);
}

std::string write_popeye_source(const std::vector<EpdOperation>& operations) {
    std::string author, origin, remarks;
    for (const EpdOperation& op : operations) {
        if (op.opcode == "id") continue;
        if (op.opcode == "author")
            author += popeye_line("Author", op.operands);
        else if (op.opcode == "source")
            origin += popeye_line("Origin", op.operands);
        else if (op.opcode == "c0" && !op.operands.empty())
            remarks += popeye_remark(op.operands);
        else
            remarks += popeye_remark(op.opcode + (op.written.empty() ? "" : " " + op.written));
    }
    return author + origin + remarks;
}
