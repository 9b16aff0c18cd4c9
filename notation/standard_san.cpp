#include "notation/standard_san.h"

#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/coordinates.h"
#include "notation/system_notation.h"

char* write_standard_san(char* out, Move move, Position& position) {
    const int from = move_from(move), to = move_to(move);
    const int piece = position.board[from];
    const int kind = piece < 0 ? -piece : piece;
    const bool capture = move_is_ep(move) || position.board[to] != 0;
    if (is_castling(position, move)) {
        out = write_check_mark(write_castling(out, from, to), move, position);
        *out = 0;
        return out;
    }

    if (kind == pawn) {
        if (capture) {
            *out++ = file_letter(from);
            *out++ = 'x';
        }
    } else {
        *out++ = piece_letter[kind];
        // Only legal moves count: a pinned twin needs no disambiguation.
        bool rival = false, same_file = false, same_rank = false;
        if (kind != king) {
            for (const Move m : MoveList(position)) {
                const int other = move_from(m);
                if (other == from || move_to(m) != to || position.board[other] != piece) continue;
                rival = true;
                same_file |= square_file(other) == square_file(from);
                same_rank |= square_row(other) == square_row(from);
            }
        }
        if (rival) {
            if (!same_file) {
                *out++ = file_letter(from);
            } else if (!same_rank) {
                *out++ = rank_digit(from);
            } else {
                out = write_square(out, from);
            }
        }
        if (capture) *out++ = 'x';
    }
    out = write_square(out, to);
    if (move_promotion(move) != 0) {
        *out++ = '=';
        *out++ = piece_letter[promotion_piece[move_promotion(move)]];
    }

    out = write_check_mark(out, move, position);
    *out = 0;
    return out;
}

std::string write_standard_san(Move move, Position& position) {
    char text[standard_san_text_capacity];
    return {text, write_standard_san(text, move, position)};
}

Move read_standard_san(Position& position, const std::string& text, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "\"" + text + "\": " + why;
        return no_move;
    };
    std::string body = text;
    char mark = 0;
    if (!body.empty() && (body.back() == '+' || body.back() == '#')) {
        mark = body.back();
        body.pop_back();
    }
    if (body == "O-O" || body == "O-O-O") {
        Move found = no_move;
        for (const Move m : MoveList(position))
            if (is_castling(position, m) && (move_to(m) > move_from(m)) == (body == "O-O"))
                found = m;
        if (found == no_move) return refuse("no legal castling fits");
        char written[2] = {0, 0};
        *write_check_mark(written, found, position) = 0;
        if (written[0] != mark) return refuse("wrong check mark");
        return found;
    }
    int promotion = 0;
    if (body.size() >= 2 && body[body.size() - 2] == '=') {
        const std::string letters = "QRNB";
        const std::size_t at = letters.find(body.back());
        if (at == std::string::npos) return refuse("no promotion piece");
        promotion = static_cast<int>(at) + 1;
        body.resize(body.size() - 2);
    }
    int kind = pawn;
    if (!body.empty() && std::string("KQRBN").find(body[0]) != std::string::npos) {
        constexpr const char* kinds = "..RNBQK";
        kind = static_cast<int>(std::string(kinds).find(body[0]));
        body.erase(0, 1);
    }
    if (body.size() < 2) return refuse("no destination square");
    const char to_file = body[body.size() - 2], to_rank = body.back();
    if (to_file < 'a' || to_file > 'h' || to_rank < '1' || to_rank > '8')
        return refuse("no destination square");
    const int to = 8 * ('8' - to_rank) + (to_file - 'a');
    body.resize(body.size() - 2);
    const bool capture_mark = !body.empty() && body.back() == 'x';
    if (capture_mark) body.pop_back();
    int from_file = -1, from_rank = -1;
    for (char c : body) {
        if (c >= 'a' && c <= 'h' && from_file < 0 && from_rank < 0)
            from_file = c - 'a';
        else if (c >= '1' && c <= '8' && from_rank < 0)
            from_rank = '8' - c;
        else
            return refuse("unreadable origin");
    }
    if (kind == pawn && capture_mark != (from_file >= 0))
        return refuse("a pawn capture names its file, a push does not");

    Move found = no_move;
    for (const Move m : MoveList(position)) {
        const int from = move_from(m);
        const int piece = position.board[from] < 0 ? -position.board[from] : position.board[from];
        if (piece != kind || move_to(m) != to || move_promotion(m) != promotion) continue;
        // A castling is written O-O or O-O-O only, never as the king's move.
        if (is_castling(position, m)) continue;
        if (from_file >= 0 && square_file(from) != from_file) continue;
        if (from_rank >= 0 && square_row(from) != from_rank) continue;
        if (found != no_move) return refuse("more than one legal move fits");
        found = m;
    }
    if (found == no_move) return refuse("no legal move fits");
    const bool captures = move_is_ep(found) || position.board[to] != 0;
    if (captures != capture_mark)
        return refuse(captures ? "capture without x" : "x without capture");
    char written[2] = {0, 0};
    *write_check_mark(written, found, position) = 0;
    if (written[0] != mark) return refuse("wrong check mark");
    return found;
}
