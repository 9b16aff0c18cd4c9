#include "problem/legality.h"

#include <algorithm>
#include <bit>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/tables.h"
#include "notation/coordinates.h"

namespace {

constexpr Bitboard light_squares = 0xAA55AA55AA55AA55ull;  // a8 is light
constexpr Bitboard end_ranks = 0xFF000000000000FFull;

int count(Bitboard b) {
    return std::popcount(b);
}

const char* side_name(Side side) {
    return side == white ? "White" : "Black";
}

// Promotions needed for the men beyond the starting set: one queen, two rooks, two knights,
// one bishop of each square colour.
int promotions_needed(const Men& m) {
    auto beyond = [](Bitboard b, int start) { return std::max(0, count(b) - start); };
    return beyond(m.queens, 1) + beyond(m.rooks, 2) + beyond(m.knights, 2) +
           beyond(m.bishops & light_squares, 1) + beyond(m.bishops & ~light_squares, 1);
}

// The fewest captures that bring the pawns from distinct starting files to the files they
// stand on: each capture moves a pawn one file. Matching the pawns in file order to starting
// files in file order is optimal for this cost, so a table over (pawns, files) finds it.
int pawn_captures_needed(Bitboard pawns) {
    int files[8];
    int n = 0;
    for (int f = 0; f < 8; ++f)
        for (int k = count(pawns & file_mask[f]); k > 0 && n < 8; --k) files[n++] = f;
    constexpr int unreachable = 1000;
    // best[j]: the fewest captures for the pawns matched so far using starting files < j.
    int best[9];
    std::fill(best, best + 9, 0);
    for (int i = 0; i < n; ++i) {
        int next[9];
        next[0] = unreachable;
        for (int j = 1; j <= 8; ++j)
            next[j] = std::min(next[j - 1], best[j - 1] + std::abs(files[i] - (j - 1)));
        std::copy(next, next + 9, best);
    }
    return best[8];
}

// The tests that look only at the men on the board, for both colours: they hold for every
// position of a game, whoever is to move, so they also judge a position taken back.
bool material_fault(const Position& p, LegalityVerdict& v) {
    if (const Bitboard stray = (p.white_pawns | p.black_pawns) & end_ranks) {
        v.fault = LegalityFault::pawn_on_end_rank;
        v.square = lowest_bit(stray);
        v.side = p.board[v.square] > 0 ? white : black;
        return true;
    }
    const Men men[2] = {men_of(p, white), men_of(p, black)};
    for (Side side : {white, black}) {
        if (count(men[side].pawns) > 8) {
            v = {LegalityFault::too_many_pawns, side, count(men[side].pawns)};
            return true;
        }
        if (count(men[side].all) > 16) {
            v = {LegalityFault::too_many_men, side, count(men[side].all)};
            return true;
        }
    }
    for (Side side : {white, black}) {
        const int needed = promotions_needed(men[side]);
        const int missing = 8 - count(men[side].pawns);
        if (needed > missing) {
            v = {LegalityFault::promotions, side, needed, missing};
            return true;
        }
    }
    for (Side side : {white, black}) {
        const int needed = pawn_captures_needed(men[side].pawns);
        const int lost = 16 - count(men[1 - side].all);
        if (needed > lost) {
            v = {LegalityFault::pawn_captures, side, needed, lost};
            return true;
        }
    }
    // A pawn on its second rank has stood there since the start, so a back-rank square whose
    // only diagonal neighbours hold such pawns was never open to a bishop. The bishops' own
    // starting squares are the exception.
    for (Side side : {white, black}) {
        const int back = side == white ? 7 : 0, second = side == white ? 6 : 1;
        const Bitboard own_pawns = men[side].pawns;
        for (Bitboard b = men[side].bishops & rank_mask[back]; b; b &= b - 1) {
            const int s = lowest_bit(b), f = square_file(s);
            if (f == 2 || f == 5) continue;
            Bitboard doors = 0;
            if (f > 0) doors |= square_bit[second * 8 + f - 1];
            if (f < 7) doors |= square_bit[second * 8 + f + 1];
            if ((doors & own_pawns) == doors) {
                v.fault = LegalityFault::shut_in_bishop;
                v.side = side;
                v.square = s;
                return true;
            }
        }
    }
    return false;
}

enum class Uncapture { never, optional, always };

// Whether Black's man on `to` may have come from `from` (as `earlier`, a pawn when a
// promotion is taken back): the position before must leave White out of check and pass the
// material tests. A capture puts back a White man on `victim` (`to`, or the square behind it
// for en passant), of any kind that keeps those tests.
bool retraction_works(const Position& p, Square to, Square from, int earlier, Uncapture capture,
                      Square victim) {
    Position before = p;
    remove_piece(before, to);
    put_piece(before, from, earlier);
    LegalityVerdict ignored;
    // Without a capture or promotion the men and the pawn files are those of p, which passed.
    if (capture != Uncapture::always && !king_attacked(before, white) &&
        (earlier == p.board[to] || !material_fault(before, ignored)))
        return true;
    if (capture == Uncapture::never) return false;
    // A White man on the victim square blocks lines the same way whatever it is.
    put_piece(before, victim, knight);
    if (king_attacked(before, white)) return false;
    const int row = square_row(victim);
    for (int kind : {pawn, knight, bishop, rook, queen}) {
        if (kind == pawn && (row == 0 || row == 7)) continue;
        remove_piece(before, victim);
        put_piece(before, victim, kind);
        if (!material_fault(before, ignored)) return true;
    }
    return false;
}

// Whether some move of Black's can have led to p (White to move) from a position in which
// White was not in check.
bool black_has_last_move(const Position& p) {
    const Bitboard empty = ~p.occupied;
    // The king first: it almost always has a free square to have come from.
    const int k = p.black_king;
    for (Bitboard b = king_attacks[k] & empty; b; b &= b - 1)
        if (retraction_works(p, k, lowest_bit(b), -king, Uncapture::optional, k)) return true;
    // Castling, short and long: the king and rook go back to e8 and h8 or a8.
    if (k == 6 && p.board[5] == -rook && (empty & square_bit[4]) && (empty & square_bit[7])) {
        Position before = p;
        remove_piece(before, 6), remove_piece(before, 5), put_piece(before, 4, -king),
            put_piece(before, 7, -rook);
        if (!king_attacked(before, white)) return true;
    }
    if (k == 2 && p.board[3] == -rook && (empty & square_bit[4]) && (empty & square_bit[0]) &&
        (empty & square_bit[1])) {
        Position before = p;
        remove_piece(before, 2), remove_piece(before, 3), put_piece(before, 4, -king),
            put_piece(before, 0, -rook);
        if (!king_attacked(before, white)) return true;
    }
    for (Bitboard men = p.black_pieces & ~square_bit[k]; men; men &= men - 1) {
        const int to = lowest_bit(men), code = p.board[to];
        const int row = square_row(to), file = square_file(to);
        if (code == -pawn) {
            // A pawn on its seventh rank has not moved.
            if (row < 2) continue;
            if ((empty & square_bit[to - 8]) &&
                retraction_works(p, to, to - 8, -pawn, Uncapture::never, to))
                return true;
            if (row == 3 && (empty & square_bit[to - 8]) && (empty & square_bit[to - 16]) &&
                retraction_works(p, to, to - 16, -pawn, Uncapture::never, to))
                return true;
            for (int side_step : {-1, 1}) {
                if (file + side_step < 0 || file + side_step > 7) continue;
                const int from = to - 8 + side_step;
                if (!(empty & square_bit[from])) continue;
                if (retraction_works(p, to, from, -pawn, Uncapture::always, to)) return true;
                // En passant: the White pawn taken had just passed over `to` in a double step.
                if (row == 5 && (empty & square_bit[to - 8]) && (empty & square_bit[to + 8])) {
                    Position before = p;
                    remove_piece(before, to);
                    put_piece(before, from, -pawn);
                    put_piece(before, to - 8, pawn);
                    LegalityVerdict ignored;
                    if (!king_attacked(before, white) && !material_fault(before, ignored))
                        return true;
                }
            }
            continue;
        }
        Bitboard origins = 0;
        switch (-code) {
            case knight:
                origins = knight_attacks[to];
                break;
            case bishop:
                origins = bishop_attacks_from(p, to);
                break;
            case rook:
                origins = rook_attacks_from(p, to);
                break;
            default:
                origins = queen_attacks(p, to);
                break;
        }
        for (Bitboard b = origins & empty; b; b &= b - 1)
            if (retraction_works(p, to, lowest_bit(b), code, Uncapture::optional, to)) return true;
        // A piece on White's back rank may have been a pawn a move ago.
        if (row == 7) {
            if ((empty & square_bit[to - 8]) &&
                retraction_works(p, to, to - 8, -pawn, Uncapture::never, to))
                return true;
            for (int side_step : {-1, 1}) {
                if (file + side_step < 0 || file + side_step > 7) continue;
                const int from = to - 8 + side_step;
                if ((empty & square_bit[from]) &&
                    retraction_works(p, to, from, -pawn, Uncapture::always, to))
                    return true;
            }
        }
    }
    return false;
}

// The whole test for White to move.
LegalityVerdict check_white_to_move(const Position& p) {
    LegalityVerdict v;
    if (material_fault(p, v)) return v;
    if (king_attacked(p, black)) {
        v.fault = LegalityFault::opponent_in_check;
        v.side = black;
        return v;
    }
    const Bitboard checkers = attackers_to(p, p.white_king, p.occupied) & p.black_pieces;
    if (count(checkers) >= 3) return {LegalityFault::check_by_three, white, count(checkers)};
    // A double check needs a line opened by the move, and only a slider checks along one.
    const Bitboard leapers = checkers & (p.black_pawns | p.black_knights);
    if (count(checkers) == 2 && count(leapers) == 2) {
        v.fault = LegalityFault::double_check_by_leapers;
        v.side = white;
        int n = 0;
        for (Bitboard b = leapers; b && n < 2; b &= b - 1) v.kinds[n++] = -p.board[lowest_bit(b)];
        return v;
    }
    if (p.ep_square != no_square) {
        // The last move was a double step over the en-passant square, and only that.
        const int e = p.ep_square;
        bool explained = ep_square_consistent(p);
        if (explained) {
            Position before = p;
            remove_piece(before, e + 8);
            put_piece(before, e - 8, -pawn);
            explained = !king_attacked(before, white);
        }
        if (!explained) {
            v.fault = LegalityFault::en_passant;
            v.side = black;
            v.square = e;
        }
        return v;
    }
    if (!black_has_last_move(p)) {
        v.fault = checkers ? LegalityFault::check_unexplained : LegalityFault::no_last_move;
        v.side = black;
    }
    return v;
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* kind_name(int kind) {
    return kind == pawn ? "pawn" : "knight";
}

}  // namespace

LegalityVerdict check_legality(const Position& position) {
    if (position.side_to_move == white) return check_white_to_move(position);
    // The rules do not change when the colours swap and the board turns over, so Black to
    // move is judged as White to move on the turned board.
    int board[64];
    for (int s = 0; s < 64; ++s) board[s ^ 56] = -position.board[s];
    Position turned{};
    setup_position(turned, board);
    if (position.ep_square != no_square) turned.ep_square = position.ep_square ^ 56;
    LegalityVerdict v = check_white_to_move(turned);
    v.side = 1 - v.side;
    if (v.square != no_square) v.square ^= 56;
    return v;
}

std::string describe(const LegalityVerdict& v) {
    const std::string side = side_name(v.side), other = side_name(1 - v.side);
    switch (v.fault) {
        case LegalityFault::none:
            return "";
        case LegalityFault::pawn_on_end_rank:
            return "a " + side + " pawn on " + square_name(v.square);
        case LegalityFault::too_many_pawns:
            return side + " has " + std::to_string(v.needed) + " pawns";
        case LegalityFault::too_many_men:
            return side + " has " + std::to_string(v.needed) + " men";
        case LegalityFault::promotions:
            return side + "'s men need " + plural(v.needed, "promotion", "promotions") +
                   (v.available == 0
                        ? ", but no pawn is missing"
                        : ", but only " + plural(v.available, "pawn is", "pawns are") + " missing");
        case LegalityFault::pawn_captures:
            return side + "'s pawns need " + plural(v.needed, "capture", "captures") +
                   (v.available == 0
                        ? ", but no " + other + " man is missing"
                        : ", but only " + std::to_string(v.available) + " " + other +
                              (v.available == 1 ? " man is" : " men are") + " missing");
        case LegalityFault::shut_in_bishop:
            return side + "'s bishop on " + square_name(v.square) +
                   " is shut in behind pawns that never moved";
        case LegalityFault::en_passant:
            return "no " + side + " double step explains the en-passant square " +
                   square_name(v.square);
        case LegalityFault::opponent_in_check:
            return side + " is in check with " + other + " to move";
        case LegalityFault::check_by_three:
            return side + " is in check by " + std::to_string(v.needed) + " men";
        case LegalityFault::double_check_by_leapers:
            return v.kinds[0] == v.kinds[1]
                       ? std::string("no move gives a double check by two ") +
                             kind_name(v.kinds[0]) + "s"
                       : std::string("no move gives a double check by a knight and a pawn");
        case LegalityFault::check_unexplained:
            return "no " + side + " move could have given this check";
        case LegalityFault::no_last_move:
            return side + " has no move that could have been the last one";
    }
    return "";
}
