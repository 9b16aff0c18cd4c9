#pragma once

#include "core/position.h"
#include "core/sides.h"
#include "core/tables.h"

// The men of own that stand alone between the king on k and a slider on one of its lines:
// straight (rooks and queens) on its rank and file, diagonal (bishops and queens) on its
// diagonals. Against the other side's sliders they are the pinned men; with the mover's
// sliders against the other king, the men that give check by stepping aside. A man is alone
// there when the squares between hold nothing else.
[[gnu::always_inline]] inline Bitboard lone_blockers(const Position& p, int k, Bitboard straight,
                                                     Bitboard diagonal, Bitboard own) {
    Bitboard found = 0;
    for (Bitboard b = (rook_rays[k] & straight) | (bishop_rays[k] & diagonal); b; b &= b - 1) {
        const Bitboard in_between = between[k][lowest_bit(b)] & p.occupied;
        if (!(in_between & (in_between - 1))) found |= in_between;
    }
    return found & own;
}

// What the side to move needs to know, once per position, to tell without playing a move
// whether it can give check: the squares from which each kind of its pieces would check the
// other king as the board stands, the lines through that king, and its own pieces that stand
// alone between that king and one of its sliders. A move checks exactly when its piece (the
// promoted one for a promotion) lands on a checking square or a lone blocker steps aside: a
// line from the landing square back through the vacated one reaches the king only for a
// piece that was checking already, which the side to move never does.
struct CheckSquares {
    Bitboard by_kind[7];  // by piece kind; 0 for the king and for no piece
    Bitboard king_lines;
    Bitboard discoverers;
};

namespace detail {

// The men of us that give check by stepping aside.
template <Side us>
[[gnu::always_inline]] inline Bitboard discoverers_for(const Position& p) {
    using S = Sides<us>;
    return lone_blockers(p, Sides<S::them>::king(p), S::rooks(p) | S::queens(p),
                         S::bishops(p) | S::queens(p), S::own(p));
}

// The check squares when the discoverers are known already.
template <Side us>
inline CheckSquares check_squares_with(const Position& p, Bitboard discoverers) {
    using S = Sides<us>;
    const int k = Sides<S::them>::king(p);
    CheckSquares c;
    c.by_kind[0] = 0;
    c.by_kind[pawn] = S::pawn_attackers(k);
    c.by_kind[knight] = knight_attacks[k];
    c.by_kind[rook] = rook_attacks_from(p, k);
    c.by_kind[bishop] = bishop_attacks_from(p, k);
    c.by_kind[queen] = c.by_kind[rook] | c.by_kind[bishop];
    // A king never checks, but a castling's rook may: the king's castling squares count.
    c.by_kind[king] = 0;
    if (p.castling_rights & (S::king_side | S::queen_side)) [[unlikely]] {
        if (p.castling_rights & S::king_side) c.by_kind[king] |= square_bit[S::king_start + 2];
        if (p.castling_rights & S::queen_side) c.by_kind[king] |= square_bit[S::king_start - 2];
    }
    c.king_lines = queen_rays[k];
    c.discoverers = discoverers;
    return c;
}

template <Side us>
inline CheckSquares check_squares_for(const Position& p) {
    return check_squares_with<us>(p, discoverers_for<us>(p));
}

}  // namespace detail

// The check squares of the side to move.
inline CheckSquares check_squares(const Position& p) {
    return p.side_to_move == white ? detail::check_squares_for<white>(p)
                                   : detail::check_squares_for<black>(p);
}

// False only for a move of the side to move that cannot give check, judged without playing
// it. En passant, which empties a third square, and a promotion from a line through the king,
// whose new piece may look back through the square it left, always count as possible checks.
inline bool may_give_check(const Position& p, const CheckSquares& c, Move m) {
    const Bitboard from = square_bit[move_from(m)];
    if ((c.discoverers & from) || move_is_ep(m)) return true;
    const int promotion = move_promotion(m);
    if (promotion && (c.king_lines & from)) return true;
    const int piece = p.board[move_from(m)] < 0 ? -p.board[move_from(m)] : p.board[move_from(m)];
    const int kind = promotion ? promotion_piece[promotion] : piece;
    return (c.by_kind[kind] & square_bit[move_to(m)]) != 0;
}
