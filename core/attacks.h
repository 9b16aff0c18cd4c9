#pragma once

#include "core/position.h"
#include "core/sides.h"
#include "core/tables.h"

// Whether side's king is attacked, and by what kind: king when the kings stand side by side
// (for either side), else the first attacker in the order pawn, knight, rook then queen on the
// rank, rook then queen on the file, bishop then queen on each diagonal; 0 when none.
namespace detail {

// Bishop or queen attacking k along the a1h8 diagonal, then along the a8h1 one; a
// line is looked up only when a fitting slider stands on it.
[[gnu::always_inline]] inline AttackKind diagonal_attacker(const Position& p, int k,
                                                           Bitboard bishops, Bitboard queens) {
    const Bitboard diagonal = bishops | queens;
    if (a1h8_line[k] & diagonal) {
        const Bitboard a = a1h8_lookup(p, k);
        if (a & bishops) return bishop;
        if (a & queens) return queen;
    }
    if (a8h1_line[k] & diagonal) {
        const Bitboard a = a8h1_lookup(p, k);
        if (a & bishops) return bishop;
        if (a & queens) return queen;
    }
    return 0;
}

template <Side side>
[[gnu::always_inline]] inline AttackKind king_attacked_for(const Position& p) {
    using S = Sides<side>;
    using T = Sides<S::them>;
    if (king_attacks[p.white_king] & square_bit[p.black_king]) return king;
    const int k = S::king(p);
    const int r = k >> 3, f = k & 7;
    if (S::pawn_checks_possible(k) && (T::pawn_attackers(k) & T::pawns(p))) return pawn;
    if (knight_attacks[k] & T::knights(p)) return knight;
    const Bitboard rooks = T::rooks(p), queens = T::queens(p), bishops = T::bishops(p);
    // One test for "no slider on any line through the king" saves the four below.
    if (!(queen_rays[k] & (rooks | queens | bishops))) return 0;
    const Bitboard straight = rooks | queens;
    if (rank_mask[r] & straight) {
        const Bitboard a = rank_lookup(p, k);
        if (a & rooks) return rook;
        if (a & queens) return queen;
    }
    if (file_mask[f] & straight) {
        const Bitboard a = file_lookup(p, k);
        if (a & rooks) return rook;
        if (a & queens) return queen;
    }
    return diagonal_attacker(p, k, bishops, queens);
}

// move_gives_check when `checked` is the side to move, after the other side's move.
template <Side checked>
[[gnu::always_inline]] inline AttackKind move_gives_check_for(const Position& p, Move move) {
    using T = Sides<Sides<checked>::them>;  // the mover's
    const int k = Sides<checked>::king(p);
    const int from = move_from(move), to = move_to(move);
    const Bitboard king_bit = square_bit[k];
    switch (p.board[to] < 0 ? -p.board[to] : p.board[to]) {
        case pawn:
            // The checked side's pawns attack `to` from exactly the squares the mover's pawn
            // on `to` attacks.
            if (Sides<checked>::pawn_attackers(to) & king_bit) return pawn;
            break;
        case rook:
            if ((rank_lookup(p, to) | file_lookup(p, to)) & king_bit) return rook;
            break;
        case knight:
            if (knight_attacks[to] & king_bit) return knight;
            break;
        case bishop:
            if ((a1h8_lookup(p, to) | a8h1_lookup(p, to)) & king_bit) return bishop;
            break;
        case queen:
            if ((rank_lookup(p, to) | file_lookup(p, to) | a1h8_lookup(p, to) |
                 a8h1_lookup(p, to)) &
                king_bit)
                return queen;
            break;
        default:
            // A king's move never checks, but a castling's rook may.
            if (to - from == 2 || from - to == 2) return king_attacked_for<checked>(p);
            break;
    }
    // Discovered check through the vacated square.
    if (!(queen_rays[k] & square_bit[from])) return 0;
    const Bitboard rooks = T::rooks(p), queens = T::queens(p), bishops = T::bishops(p);
    if (rook_rays[k] & square_bit[from]) {
        const Bitboard straight = rooks | queens;
        if (!(rook_rays[k] & straight)) return 0;
        Bitboard a;
        if ((from >> 3) == (k >> 3)) {
            if (!(rank_mask[from >> 3] & straight)) return 0;
            a = rank_lookup(p, k);
        } else {
            a = file_lookup(p, k);
        }
        if (a & rooks) return rook;
        if (a & queens) return queen;
        return 0;
    }
    if (!(bishop_rays[k] & (bishops | queens))) return 0;
    return diagonal_attacker(p, k, bishops, queens);
}

}  // namespace detail

// Every man of either side that attacks s, kings included. The men are p's; occupancy only
// decides which lines are open: a slider attacks s when no square of occupancy stands between
// them (p.occupied for the board as it stands, less a man to look through it). Both kings
// must be on the board.
inline Bitboard attackers_to(const Position& p, Square s, Bitboard occupancy) {
    Bitboard found = (white_pawn_attackers[s] & p.white_pawns) |
                     (black_pawn_attackers[s] & p.black_pawns) |
                     (knight_attacks[s] & (p.white_knights | p.black_knights)) |
                     (king_attacks[s] & (square_bit[p.white_king] | square_bit[p.black_king]));
    const Bitboard queens = p.white_queens | p.black_queens;
    const Bitboard sliders = (rook_rays[s] & (p.white_rooks | p.black_rooks | queens)) |
                             (bishop_rays[s] & (p.white_bishops | p.black_bishops | queens));
    for (Bitboard b = sliders; b; b &= b - 1) {
        const int from = lowest_bit(b);
        if (!(between[s][from] & occupancy)) found |= square_bit[from];
    }
    return found;
}

// Whether a slider of straight (rooks and queens) or diagonal (bishops and queens) attacks s
// over occupancy: the lines are open where occupancy is empty (p.occupied less the king, for
// judging a king's step before it is made).
[[gnu::always_inline]] inline bool sliders_attack(Square s, Bitboard straight, Bitboard diagonal,
                                                  Bitboard occupancy) {
    for (Bitboard b = (rook_rays[s] & straight) | (bishop_rays[s] & diagonal); b; b &= b - 1)
        if (!(between[s][lowest_bit(b)] & occupancy)) return true;
    return false;
}

// Whether a man of the side `by` attacks s, over occupancy as sliders_attack reads it.
template <Side by>
[[gnu::always_inline]] inline bool attacked_by(const Position& p, Square s, Bitboard occupancy) {
    using B = Sides<by>;
    if ((B::pawn_attackers(s) & B::pawns(p)) | (knight_attacks[s] & B::knights(p)) |
        (king_attacks[s] & square_bit[B::king(p)]))
        return true;
    return sliders_attack(s, B::rooks(p) | B::queens(p), B::bishops(p) | B::queens(p), occupancy);
}

// For a move of side, not yet played: whether it is a step of side's king onto a square that
// the other side attacks once the king has left its own, so that it is illegal. False for
// every other move, castling included.
[[gnu::always_inline]] inline bool king_steps_into_attack(const Position& p, Side side, Move m) {
    const int k = king_square(p, side), to = move_to(m);
    if (move_from(m) != k || !(king_attacks[k] & square_bit[to])) return false;
    const Bitboard lifted = p.occupied & square_clear[k];
    return side == white ? attacked_by<black>(p, to, lifted) : attacked_by<white>(p, to, lifted);
}

[[gnu::always_inline]] inline AttackKind king_attacked(const Position& p, Side side) {
    return side == white ? detail::king_attacked_for<white>(p)
                         : detail::king_attacked_for<black>(p);
}

// Right after make_move(p, move): whether the move attacks the king of the side now to move,
// looking only at the moved piece on its new square and at lines through the square it left
// (en passant falls back on king_attacked). Non-zero exactly when king_attacked is, for a
// legal move; the kind may differ since the moved piece is named first.
[[gnu::always_inline]] inline AttackKind move_gives_check(const Position& p, Move move) {
    if (move_is_ep(move)) return king_attacked(p, p.side_to_move);
    return p.side_to_move == white ? detail::move_gives_check_for<white>(p, move)
                                   : detail::move_gives_check_for<black>(p, move);
}

// For a side that is not in check: the squares a move must start from to be able to leave
// its own king attacked: the king's own square and the lines through the king that hold an
// enemy slider able to move along them. A move from any other square (en passant aside,
// which empties a second square) is legal without testing.
[[gnu::always_inline]] inline Bitboard legality_risk_squares(const Position& p, Side mover) {
    return on_side(mover, [&p](auto us) {
        using T = Sides<decltype(us)::them>;
        const int k = us.king(p);
        const Bitboard straight = T::rooks(p) | T::queens(p);
        const Bitboard diagonal = T::bishops(p) | T::queens(p);
        Bitboard risks = square_bit[k];
        if (rook_rays[k] & straight) risks |= rook_rays[k];
        if (bishop_rays[k] & diagonal) risks |= bishop_rays[k];
        return risks;
    });
}
