#include "notation/system_notation.h"

#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/tables.h"
#include "notation/coordinates.h"

namespace {

// The side to move's pieces of the mover's kind that reach `to` along open lines (or by a
// knight's jump), the mover included. Pins are deliberately ignored.
Bitboard same_kind_reaching(const Position& p, int kind, Square to) {
    const bool is_white = p.side_to_move == white;
    switch (kind) {
        case knight:
            return knight_attacks[to] & (is_white ? p.white_knights : p.black_knights);
        case rook:
            return queen_attacks(p, to) & rook_rays[to] &
                   (is_white ? p.white_rooks : p.black_rooks);
        case bishop:
            return queen_attacks(p, to) & bishop_rays[to] &
                   (is_white ? p.white_bishops : p.black_bishops);
        default:
            return queen_attacks(p, to) & (is_white ? p.white_queens : p.black_queens);
    }
}

}  // namespace

char* write_system_move(char* out, Move move, Position& position) {
    if (move == no_move) {
        *out = 0;
        return out;
    }
    const int from = move_from(move), to = move_to(move);
    const int kind = position.board[from] < 0 ? -position.board[from] : position.board[from];
    if (is_castling(position, move)) {
        out = write_check_mark(write_castling(out, from, to), move, position);
        *out = 0;
        return out;
    }

    if (kind == pawn) {
        // A pawn that changes file captured, en passant included.
        if ((from & 7) != (to & 7)) *out++ = file_letter(from);
    } else {
        *out++ = piece_letter[kind];
    }

    if (kind != pawn && kind != king) {
        const Bitboard candidates = same_kind_reaching(position, kind, to);
        if (candidates & (candidates - 1)) {
            // The file when it alone tells the mover apart, else the rank, else both: with
            // three or more men of a kind neither coordinate alone may do.
            const Bitboard on_file = candidates & file_mask[from & 7];
            const Bitboard on_rank = candidates & rank_mask[from >> 3];
            const bool file_is_unique = !(on_file & (on_file - 1));
            const bool rank_is_unique = !(on_rank & (on_rank - 1));
            if (file_is_unique || !rank_is_unique) *out++ = file_letter(from);
            if (!file_is_unique) *out++ = rank_digit(from);
        }
    }

    if (move_is_ep(move) || position.board[to] != 0) *out++ = 'x';
    out = write_square(out, to);
    const int promotion = move_promotion(move);
    if (promotion >= 1 && promotion <= 4) *out++ = promotion_letter[promotion];

    out = write_check_mark(out, move, position);
    *out = 0;
    return out;
}

char* write_check_mark(char* out, Move move, Position& position) {
    const UndoRecord undo = make_move(position, move);
    const AttackKind checker = king_attacked(position, position.side_to_move);
    if (checker != 0) *out++ = is_checkmated(position) ? '#' : '+';
    unmake_move(position, move, undo);
    return out;
}

std::string move_number(int ply) {
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? "." : "...");
}

std::string write_system_move(Move move, Position& position) {
    char text[system_move_text_capacity];
    char* end = write_system_move(text, move, position);
    return std::string(text, end);
}

std::vector<Move> moves_by_text(Position& position, const std::string& texts, MoveWriter write) {
    std::vector<Move> moves;
    const MoveList legal(position);
    for (std::size_t begin = texts.find_first_not_of(' '); begin != std::string::npos;) {
        const std::size_t end = std::min(texts.find(' ', begin), texts.size());
        const std::string text = texts.substr(begin, end - begin);
        bool found = false;
        for (const Move m : legal) {
            if (write(m, position) == text) {
                moves.push_back(m);
                found = true;
                break;
            }
        }
        if (!found) return {};
        begin = texts.find_first_not_of(' ', end);
    }
    return moves;
}
