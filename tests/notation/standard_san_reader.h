#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "tests/support/board.h"

// A SAN reader of the test's own: the text must name exactly one legal move, carry the right
// capture and check marks, and disambiguate no more and no less than standard SAN asks (the
// first of none, file, rank, both that names one move). Returns the move, or no_move with fault.
inline Move resolve_san(Position& p, std::string_view san, std::string& fault) {
    const std::string text(san);
    char mark = 0;
    if (!san.empty() && (san.back() == '+' || san.back() == '#')) {
        mark = san.back();
        san.remove_suffix(1);
    }
    if (san == "O-O" || san == "O-O-O") {
        const int files = san == "O-O" ? 2 : -2;
        for (Move m : legal_moves(p)) {
            const int piece = p.board[move_from(m)];
            if ((piece < 0 ? -piece : piece) != king || move_to(m) - move_from(m) != files)
                continue;
            const UndoRecord undo = make_move(p, m);
            const bool check = king_attacked(p, p.side_to_move) != 0;
            const char expected = !check ? 0 : legal_moves(p).empty() ? '#' : '+';
            unmake_move(p, m, undo);
            if (mark != expected) return fault = "wrong check mark: " + text, no_move;
            return m;
        }
        return fault = "no such castling: " + text, no_move;
    }
    int promotion_kind = 0;
    if (san.size() >= 2 && san[san.size() - 2] == '=') {
        promotion_kind = static_cast<int>(std::string_view("  RNBQ").find(san.back()));
        if (promotion_kind < 2) return fault = "bad promotion in " + text, no_move;
        san.remove_suffix(2);
    }
    int kind = pawn;
    if (!san.empty() && std::string_view("KQRBN").find(san[0]) != std::string_view::npos) {
        kind = static_cast<int>(std::string_view("  RNBQK").find(san[0]));
        san.remove_prefix(1);
    }
    if (san.size() < 2 || san[san.size() - 2] < 'a' || san[san.size() - 2] > 'h' ||
        san.back() < '1' || san.back() > '8')
        return fault = "no destination in " + text, no_move;
    const int to = square_at(san.substr(san.size() - 2));
    san.remove_suffix(2);
    const bool capture = !san.empty() && san.back() == 'x';
    if (capture) san.remove_suffix(1);
    int file = -1, row = -1;
    for (char c : san) {
        if (c >= 'a' && c <= 'h' && file < 0 && row < 0)
            file = c - 'a';
        else if (c >= '1' && c <= '8' && row < 0)
            row = '8' - c;
        else
            return fault = "cannot read " + text, no_move;
    }
    if (kind == pawn && (capture != (file >= 0) || row >= 0))
        return fault = "pawn moves name their file exactly when capturing: " + text, no_move;

    auto matches = [&](int want_file, int want_row) {
        std::vector<Move> found;
        for (Move m : legal_moves(p)) {
            const int from = move_from(m), piece = p.board[from];
            const int promoted = move_promotion(m) ? promotion_piece[move_promotion(m)] : 0;
            if ((piece < 0 ? -piece : piece) != kind || move_to(m) != to ||
                promoted != promotion_kind)
                continue;
            if (want_file >= 0 && square_file(from) != want_file) continue;
            if (want_row >= 0 && square_row(from) != want_row) continue;
            found.push_back(m);
        }
        return found;
    };
    const std::vector<Move> found = matches(file, row);
    if (found.size() != 1)
        return fault = text + " names " + std::to_string(found.size()) + " legal moves", no_move;
    const Move m = found[0];
    const int from = move_from(m);
    if (kind != pawn) {
        const int forms[4][2] = {{-1, -1},
                                 {square_file(from), -1},
                                 {-1, square_row(from)},
                                 {square_file(from), square_row(from)}};
        for (const auto& form : forms) {
            if (matches(form[0], form[1]).size() != 1) continue;
            if (form[0] != file || form[1] != row)
                return fault = "not the disambiguation standard SAN asks for: " + text, no_move;
            break;
        }
    }
    if (capture != (p.board[to] != 0 || move_is_ep(m)))
        return fault = "wrong capture mark: " + text, no_move;
    const UndoRecord undo = make_move(p, m);
    const bool check = king_attacked(p, p.side_to_move) != 0;
    const char expected = !check ? 0 : legal_moves(p).empty() ? '#' : '+';
    unmake_move(p, m, undo);
    if (mark != expected) return fault = "wrong check mark: " + text, no_move;
    return m;
}
