#include "notation/fen.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "core/attacks.h"
#include "core/tables.h"

namespace {

constexpr char piece_letters[] = "kqbnrp.PRNBQK";  // indexed by code + 6
// Letter i stands for castling right 1 << i.
constexpr char castling_letters[] = "KQkq";
static_assert(white_king_side == 1 && white_queen_side == 2 && black_king_side == 4 &&
              black_queen_side == 8);

int code_of_letter(char c) {
    for (int i = 0; i < 13; ++i)
        if (i != 6 && piece_letters[i] == c) return i - 6;
    return 0;
}

bool is_blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes up to count blank-separated fields from the front of text into fields and returns
// what follows the last one taken.
std::string_view take_fields(std::string_view text, std::size_t count,
                             std::vector<std::string_view>& fields) {
    std::size_t i = 0;
    while (fields.size() < count) {
        while (i < text.size() && is_blank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        if (i == start) break;
        fields.push_back(text.substr(start, i - start));
    }
    return text.substr(i);
}

bool is_whole_number(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string shown(std::string_view s) {
    constexpr std::size_t limit = 40;
    std::string out(s.substr(0, limit));
    if (s.size() > limit) out += "...";
    return "\"" + out + "\"";
}

// The operands of one operation as read: their text with the quotes of strings removed, less
// the blanks that end it.
std::string operand_text(std::string_view operands) {
    std::string text;
    for (char c : operands)
        if (c != '"') text += c;
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    return text;
}

// EPD operations: each an opcode (a letter, then letters, digits or '_'), operands (words, or
// strings in double quotes that may hold blanks and ';') and a closing ';'. Each one read is
// added to operations when it is given.
bool check_operations(std::string_view text, std::string& error,
                      std::vector<EpdOperation>* operations) {
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i == text.size()) return true;
        const std::size_t start = i;
        if (is_letter(text[i]))
            while (i < text.size() &&
                   (is_letter(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '_'))
                ++i;
        if (i == start || (i < text.size() && !is_blank(text[i]) && text[i] != ';')) {
            std::size_t end = start;
            while (end < text.size() && !is_blank(text[end])) ++end;
            error = "after the four position fields, " + shown(text.substr(start, end - start)) +
                    " is neither move counters nor an EPD operation";
            return false;
        }
        const std::string opcode(text.substr(start, i - start));
        while (i < text.size() && is_blank(text[i])) ++i;
        const std::size_t operands = i;
        for (;;) {
            while (i < text.size() && is_blank(text[i])) ++i;
            if (i == text.size()) {
                error = "EPD operation " + shown(opcode) + " does not end with ';'";
                return false;
            }
            if (text[i] == ';') {
                if (operations) {
                    std::string written(text.substr(operands, i - operands));
                    while (!written.empty() && is_blank(written.back())) written.pop_back();
                    operations->push_back(
                        {opcode, operand_text(text.substr(operands, i - operands)), written});
                }
                ++i;
                break;
            }
            if (text[i] == '"') {
                const std::size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos) {
                    error = "EPD operation " + shown(opcode) + " has a string with no closing '\"'";
                    return false;
                }
                i = close + 1;
                continue;
            }
            while (i < text.size() && !is_blank(text[i]) && text[i] != ';' && text[i] != '"') ++i;
        }
    }
}

// What may follow the four position fields: nothing, one or two move counters, or (when
// allowed) EPD operations, which start with a letter where a counter starts with a digit.
bool check_after_fields(std::string_view rest, bool allow_operations, std::string& error,
                        std::vector<EpdOperation>* operations) {
    std::vector<std::string_view> more;
    take_fields(rest, 3, more);
    if (more.empty()) return true;
    if (allow_operations && is_letter(more[0][0])) return check_operations(rest, error, operations);
    for (std::size_t i = 0; i < more.size() && i < 2; ++i) {
        if (!is_whole_number(more[i])) {
            error = allow_operations && i == 0
                        ? "after the four position fields, " + shown(more[0]) +
                              " is neither move counters nor an EPD operation"
                        : "move counter " + shown(more[i]) + " is not a whole number";
            return false;
        }
    }
    if (more.size() > 2) {
        error = "too many fields in position text";
        return false;
    }
    return true;
}

}  // namespace

char* write_fen(const Position& position, char* out) {
    for (int r = 0; r < 8; ++r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const int code = position.board[8 * r + f];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) *out++ = static_cast<char>('0' + empty);
            *out++ = piece_letters[code + 6];
            empty = 0;
        }
        if (empty > 0) *out++ = static_cast<char>('0' + empty);
        if (r < 7) *out++ = '/';
    }
    for (char c : std::string_view(" w - -")) *out++ = c;
    *out = 0;
    return out;
}

std::string write_fen(const Position& position) {
    char text[fen_text_capacity];
    return {text, write_fen(position, text)};
}

std::string write_fen_fields(const Position& position) {
    std::string text = write_fen(position);
    text.resize(text.size() - 6);
    text += position.side_to_move == white ? " w " : " b ";
    for (int i = 0; i < 4; ++i)
        if (position.castling_rights & (1 << i)) text += castling_letters[i];
    text += position.castling_rights == 0 ? "- " : " ";
    text += position.ep_square == no_square ? std::string("-") : square_name(position.ep_square);
    return text;
}

namespace {

bool read_position(std::string_view text, Position& position, std::string& error,
                   bool allow_operations, std::vector<EpdOperation>* operations) {
    // The limit is for the position fields; EPD operations may make a line much longer.
    constexpr std::size_t max_length = 4096;
    std::vector<std::string_view> fields;
    const std::string_view rest = take_fields(text, 4, fields);
    if (text.size() - rest.size() > max_length) {
        error = "position text is too long (" + std::to_string(text.size() - rest.size()) +
                " characters)";
        return false;
    }
    if (fields.empty()) {
        error = "empty position text";
        return false;
    }
    if (fields.size() < 4) {
        error = "position text needs at least 4 fields (placement, side, castling, en passant)";
        return false;
    }
    if (!check_after_fields(rest, allow_operations, error, operations)) return false;

    int board[64] = {};
    int row = 0, file = 0;
    int kings[2] = {0, 0}, men[2] = {0, 0};
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != 8) {
                error = "rank " + std::to_string(8 - row) + " does not have 8 squares";
                return false;
            }
            if (++row > 7) {
                error = "placement has more than 8 ranks";
                return false;
            }
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) {
                error = "rank " + std::to_string(8 - row) + " has more than 8 squares";
                return false;
            }
        } else if (int code = code_of_letter(c); code != 0) {
            if (file >= 8) {
                error = "rank " + std::to_string(8 - row) + " has more than 8 squares";
                return false;
            }
            if ((code == 1 || code == -1) && (row == 0 || row == 7)) {
                error = std::string("pawn on rank ") + (row == 0 ? "8" : "1");
                return false;
            }
            const int side = code > 0 ? white : black;
            if (code == 6 || code == -6) ++kings[side];
            ++men[side];
            board[8 * row + file++] = code;
        } else {
            error = std::string("bad character '") + c + "' in placement " + shown(fields[0]);
            return false;
        }
    }
    if (row != 7 || file != 8) {
        error = "placement " + shown(fields[0]) + " does not describe 8 ranks of 8 squares";
        return false;
    }
    for (int side = 0; side < 2; ++side) {
        const char* name = side == white ? "White" : "Black";
        if (kings[side] != 1) {
            error = std::string(name) + " must have exactly one king, not " +
                    std::to_string(kings[side]);
            return false;
        }
        if (men[side] > 17) {
            error = std::string(name) + " has more than 17 men";
            return false;
        }
    }

    Side to_move;
    if (fields[1] == "w")
        to_move = white;
    else if (fields[1] == "b")
        to_move = black;
    else {
        error = "side to move must be w or b, not " + shown(fields[1]);
        return false;
    }
    int rights = 0;
    if (fields[2] != "-") {
        for (char c : fields[2]) {
            const char* at = c != 0 ? std::strchr(castling_letters, c) : nullptr;
            const int right = at ? 1 << (at - castling_letters) : 0;
            if (right == 0 || (rights & right)) {
                error = "bad castling field " + shown(fields[2]) +
                        " (each of K, Q, k, q at most once, or -)";
                return false;
            }
            rights |= right;
        }
    }

    Square ep = no_square;
    if (fields[3] != "-") {
        const auto e = fields[3];
        const char wanted_rank = to_move == white ? '6' : '3';
        if (e.size() != 2 || e[0] < 'a' || e[0] > 'h' || e[1] != wanted_rank) {
            error = "bad en-passant square " + shown(e);
            return false;
        }
        ep = (e[0] - 'a') + 8 * ('8' - e[1]);
    }

    setup_position(position, board);
    position.side_to_move = to_move;
    position.ep_square = ep;
    position.castling_rights = rights;
    for (int i = 0; i < 4; ++i) {
        position.castling_rights = rights & (1 << i);
        if (castling_rights_consistent(position)) continue;
        const bool is_white = i < 2;
        error = std::string("castling right ") + castling_letters[i] + " needs the " +
                (is_white ? "White king on e1 and a rook on " : "Black king on e8 and a rook on ") +
                (i == 0   ? "h1"
                 : i == 1 ? "a1"
                 : i == 2 ? "h8"
                          : "a8");
        return false;
    }
    position.castling_rights = rights;
    // The pawn that just double-stepped stands in front of the square, which it passed over;
    // its start square is empty as well.
    if (!ep_square_consistent(position)) {
        error = "en-passant square " + std::string(fields[3]) + " does not follow a double step";
        return false;
    }
    if (king_attacks[position.white_king] & square_bit[position.black_king]) {
        error = "the kings stand next to each other";
        return false;
    }
    if (king_attacked(position, 1 - to_move)) {
        error = "the side not to move is in check";
        return false;
    }
    return true;
}

}  // namespace

bool read_fen(std::string_view text, Position& position, std::string& error,
              bool allow_operations) {
    return read_position(text, position, error, allow_operations, nullptr);
}

std::string write_epd_operation(const EpdOperation& operation) {
    return operation.opcode + (operation.written.empty() ? "" : " " + operation.written) + ";";
}

bool read_epd(std::string_view text, Position& position, std::vector<EpdOperation>& operations,
              std::string& error) {
    std::vector<EpdOperation> read;
    if (!read_position(text, position, error, true, &read)) return false;
    operations = std::move(read);
    return true;
}
