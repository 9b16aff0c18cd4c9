#include "core/movegen.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/sides.h"
#include "core/tables.h"

namespace {

inline Move* write_promotions(Move* out, int from, int to) {
    for (int promotion = 1; promotion <= 4; ++promotion)
        *out++ = make_move_value(from, to, promotion);
    return out;
}

// Group 1: promotions without capture.
template <Side us>
Move* promotions_without_capture(const Position& p, Move* out) {
    using S = Sides<us>;
    Bitboard targets = S::forward(S::pawns(p)) & ~p.occupied & S::promotion_row;
    while (targets) {
        const int to = lowest_bit(targets);
        targets &= targets - 1;
        out = write_promotions(out, to - S::step, to);
    }
    return out;
}

// Pawn captures, looping over target squares; the pawn on the lower file first.
template <Side us>
Move* pawn_captures(const Position& p, Move* out) {
    using S = Sides<us>;
    const Bitboard pawns = S::pawns(p);
    const Bitboard attacks = S::pawn_targets(pawns);
    Bitboard victims = S::enemy(p);
    if (p.ep_square != no_square) victims |= square_bit[p.ep_square];
    Bitboard targets = attacks & victims;
    while (targets) {
        const int to = lowest_bit(targets);
        targets &= targets - 1;
        const int from_low = to - S::step - 1;
        const int from_high = to - S::step + 1;
        const bool promotes = (square_bit[to] & S::promotion_row) != 0;
        for (int i = 0; i < 2; ++i) {
            const int from = i == 0 ? from_low : from_high;
            if (i == 0 ? (to & 7) == 0 : (to & 7) == 7) continue;
            if (!(pawns & square_bit[from])) continue;
            if (promotes)
                out = write_promotions(out, from, to);
            else
                *out++ = make_move_value(from, to, 0, to == p.ep_square);
        }
    }
    return out;
}

// Pushes that do not promote, single and double steps as one set; `allowed` restricts the
// targets (all squares for the full generator, the king's lines for blocks).
template <Side us>
Move* pawn_pushes(const Position& p, Bitboard allowed, Move* out) {
    using S = Sides<us>;
    const Bitboard pawns = S::pawns(p);
    const Bitboard empty = ~p.occupied;
    const Bitboard singles = S::forward(pawns) & ~S::promotion_row & empty;
    const Bitboard doubles = S::forward(S::forward(pawns & S::start_row) & empty) & empty;
    Bitboard targets = (singles | doubles) & allowed;
    while (targets) {
        const int to = lowest_bit(targets);
        targets &= targets - 1;
        const int one_back = to - S::step;
        const int from = (pawns & square_bit[one_back]) ? one_back : one_back - S::step;
        *out++ = make_move_value(from, to);
    }
    return out;
}

// Knights, rooks, bishops and queens, each piece's targets restricted to `allowed`.
template <Side us>
Move* piece_moves(const Position& p, Bitboard allowed, Move* out) {
    return piece_moves_within<us>(
        p, [allowed](int, int) { return allowed; }, out);
}

template <Side us>
Move* pawn_moves(const Position& p, Move* out) {
    out = promotions_without_capture<us>(p, out);
    out = pawn_captures<us>(p, out);
    return pawn_pushes<us>(p, ~Bitboard{0}, out);
}

// Castling, king side first, for the rights the side still has: the squares between king
// and rook empty, the king not in check and the square it crosses not attacked. Whether the
// square it lands on is attacked is left to the legality test, as for any king move.
template <Side us>
Move* castling_moves(const Position& p, Move* out) {
    using S = Sides<us>;
    constexpr Square k = S::king_start;
    if (detail::king_attacked_for<us>(p)) return out;
    const Bitboard enemy = Sides<S::them>::own(p);
    if ((p.castling_rights & S::king_side) && !(between[k][k + 3] & p.occupied) &&
        !(attackers_to(p, k + 1, p.occupied) & enemy))
        *out++ = make_move_value(k, k + 2);
    if ((p.castling_rights & S::queen_side) && !(between[k][k - 4] & p.occupied) &&
        !(attackers_to(p, k - 1, p.occupied) & enemy))
        *out++ = make_move_value(k, k - 2);
    return out;
}

template <Side us>
Move* pawn_and_king_moves(const Position& p, Move* out) {
    using S = Sides<us>;
    // Without pawns the three groups of pawn moves are empty.
    if (S::pawns(p)) out = pawn_moves<us>(p, out);
    const int k = S::king(p);
    out = write_targets(out, k, king_attacks[k] & ~S::own(p));
    if (p.castling_rights & (S::king_side | S::queen_side)) [[unlikely]]
        out = castling_moves<us>(p, out);
    return out;
}

template <Side us>
Move* all_moves(const Position& p, Move* out) {
    out = pawn_and_king_moves<us>(p, out);
    return piece_moves<us>(p, ~Sides<us>::own(p), out);
}

template <Side us>
Move* captures(const Position& p, Move* out) {
    using S = Sides<us>;
    const Bitboard enemy = S::enemy(p);
    out = pawn_captures<us>(p, out);
    const int k = S::king(p);
    out = write_targets(out, k, king_attacks[k] & enemy);
    return piece_moves<us>(p, enemy, out);
}

template <Side us>
Move* blocks(const Position& p, Square king_square, Move* out) {
    using S = Sides<us>;
    const Bitboard block_set = queen_rays[king_square] & ~p.occupied;
    if (square_bit[king_square] & S::promotion_row) out = promotions_without_capture<us>(p, out);
    out = pawn_pushes<us>(p, block_set, out);
    return piece_moves<us>(p, block_set, out);
}

template <Side us>
bool generated_for(const Position& p, Move m) {
    using S = Sides<us>;
    const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
    const int piece = p.board[from] * S::sign;
    if (piece <= 0 || (S::own(p) & square_bit[to])) return false;
    if (piece != pawn) {
        if (promotion || move_is_ep(m)) return false;
        switch (piece) {
            case knight:
                return (knight_attacks[from] & square_bit[to]) != 0;
            case rook:
                return (rook_attacks_from(p, from) & square_bit[to]) != 0;
            case bishop:
                return (bishop_attacks_from(p, from) & square_bit[to]) != 0;
            case queen:
                return (queen_attacks(p, from) & square_bit[to]) != 0;
            default:
                if (to - from == 2 || from - to == 2) {
                    Move castlings[2];
                    Move* end = castling_moves<us>(p, castlings);
                    return std::find(castlings, end, m) != end;
                }
                return (king_attacks[from] & square_bit[to]) != 0;
        }
    }
    const bool takes = (S::pawn_targets(square_bit[from]) & square_bit[to]) != 0;
    if (move_is_ep(m)) return !promotion && to == p.ep_square && takes;
    if (promotion > 4 || (promotion != 0) != ((S::promotion_row & square_bit[to]) != 0))
        return false;
    if (takes) return (S::enemy(p) & square_bit[to]) != 0;
    if (p.occupied & square_bit[to]) return false;
    if (to == from + S::step) return true;
    return to == from + 2 * S::step && (S::start_row & square_bit[from]) &&
           !(p.occupied & square_bit[from + S::step]);
}

}  // namespace

bool is_generated_move(const Position& position, Move move) {
    if (move == no_move) return false;
    return position.side_to_move == white ? generated_for<white>(position, move)
                                          : generated_for<black>(position, move);
}

Move* generate_moves(const Position& position, Side side, Move* out) {
    return side == white ? all_moves<white>(position, out) : all_moves<black>(position, out);
}

Move* generate_pawn_and_king_moves(const Position& position, Side side, Move* out) {
    return side == white ? pawn_and_king_moves<white>(position, out)
                         : pawn_and_king_moves<black>(position, out);
}

Move* generate_piece_moves(const Position& position, Side side, Move* out) {
    return side == white ? piece_moves<white>(position, ~position.white_pieces, out)
                         : piece_moves<black>(position, ~position.black_pieces, out);
}

Move* generate_pawn_moves(const Position& position, Side side, Move* out) {
    return side == white ? pawn_moves<white>(position, out) : pawn_moves<black>(position, out);
}

Move* generate_castling(const Position& position, Side side, Move* out) {
    return side == white ? castling_moves<white>(position, out)
                         : castling_moves<black>(position, out);
}

Move* generate_captures(const Position& position, Side side, Move* out) {
    return side == white ? captures<white>(position, out) : captures<black>(position, out);
}

Move* generate_blocks(const Position& position, Side side, Square king_square, Move* out) {
    return side == white ? blocks<white>(position, king_square, out)
                         : blocks<black>(position, king_square, out);
}

Move* legal_moves(Position& position, Move* out) {
    for (const Move m : MoveList(position, position.side_to_move))
        if (is_legal_move(position, m)) *out++ = m;
    return out;
}
