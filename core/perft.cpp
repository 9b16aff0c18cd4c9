#include "core/perft.h"

#include <bit>

#include "core/attacks.h"
#include "core/check_squares.h"
#include "core/makemove.h"
#include "core/movegen.h"

namespace {

// The full line through the king on k and the square s, which share a rank, file or diagonal.
inline Bitboard line_through(int k, int s) {
    if ((k >> 3) == (s >> 3)) return rank_mask[k >> 3];
    if ((k & 7) == (s & 7)) return file_mask[k & 7];
    return (a1h8_line[k] & square_bit[s]) ? a1h8_line[k] : a8h1_line[k];
}

// The number of legal moves of the side to move, counted from the board without playing a
// move where it can be: a king's step is legal when no enemy man attacks its target with the
// king lifted off its square; any other man may go where it attacks, within its pin line when
// pinned and, in check, only onto the lone checker or between it and the king. En passant,
// which empties a second square, is played out, and so are the moves of pinned pawns when
// there are any.
template <Side us>
std::uint64_t count_legal(Position& position) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const Position& p = position;
    const int k = S::king(p);
    const Bitboard own = S::own(p), enemy = T::own(p);
    const Bitboard lifted = p.occupied & ~square_bit[k];
    std::uint64_t nodes = 0;
    for (Bitboard t = king_attacks[k] & ~own; t; t &= t - 1)
        nodes += !(attackers_to(p, lowest_bit(t), lifted) & enemy);

    const Bitboard checkers = attackers_to(p, k, p.occupied) & enemy;
    if (checkers & (checkers - 1)) return nodes;
    Bitboard answers = ~own;
    if (checkers) {
        const int checker = lowest_bit(checkers);
        answers &= square_bit[checker] | between[k][checker];
    } else if (p.castling_rights) {
        Move castlings[2];
        for (const Move* m = castlings; m != generate_castling(p, us, castlings); ++m)
            nodes += !(attackers_to(p, move_to(*m), lifted) & enemy);
    }
    const Bitboard pinned =
        lone_blockers(p, k, T::rooks(p) | T::queens(p), T::bishops(p) | T::queens(p), own);
    const auto within = [&](int s, Bitboard targets) {
        if (pinned & square_bit[s]) targets &= line_through(k, s);
        return static_cast<std::uint64_t>(std::popcount(targets & answers));
    };
    for (Bitboard b = S::knights(p) & ~pinned; b; b &= b - 1)
        nodes += std::popcount(knight_attacks[lowest_bit(b)] & answers);
    for (Bitboard b = S::rooks(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        nodes += within(s, rook_attacks_from(p, s));
    }
    for (Bitboard b = S::bishops(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        nodes += within(s, bishop_attacks_from(p, s));
    }
    for (Bitboard b = S::queens(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        nodes += within(s, rook_attacks_from(p, s) | bishop_attacks_from(p, s));
    }

    // Pawns: a promotion counts once for each of its four pieces.
    const Bitboard pawns = S::pawns(p) & ~pinned;
    const Bitboard empty = ~p.occupied;
    const Bitboard singles = S::forward(pawns) & empty;
    const Bitboard doubles = S::forward(S::forward(pawns & S::start_row) & empty) & empty;
    const auto count = [&](Bitboard targets) {
        targets &= answers;
        return static_cast<std::uint64_t>(std::popcount(targets & ~S::promotion_row) +
                                          4 * std::popcount(targets & S::promotion_row));
    };
    constexpr Bitboard file_a = 0x0101010101010101ull, file_h = file_a << 7;
    const Bitboard west = us == white ? (pawns & ~file_a) >> 9 : (pawns & ~file_a) << 7;
    const Bitboard east = us == white ? (pawns & ~file_h) >> 7 : (pawns & ~file_h) << 9;
    nodes += count(singles) + count(doubles) + count(west & enemy) + count(east & enemy);
    if ((S::pawns(p) & pinned) || p.ep_square != no_square) {
        Move moves[move_list_capacity];
        const Move* last = generate_pawn_moves(p, us, moves);
        for (const Move* i = moves; i != last; ++i) {
            const Move m = *i;
            if (move_is_ep(m)) {
                const UndoRecord undo = detail::make_move_for<us, false>(position, m);
                nodes += !detail::king_attacked_for<us>(position);
                detail::unmake_move_for<us, false>(position, m, undo);
            } else if (pinned & square_bit[move_from(m)]) {
                nodes += (square_bit[move_to(m)] & answers & line_through(k, move_from(m))) != 0;
            }
        }
    }
    return nodes;
}

// The side is a template argument so that make, test and unmake lose their colour branches.
// Every move is made and unmade; king_attacked decides every move that can be illegal, and a
// move that cannot (the mover not in check, not a king move nor en passant, and not from a
// line through its king that an enemy slider stands on) counts without the test. Below a
// position without castling rights none can come back, so that subtree is walked without
// looking after them. Unless every leaf is to be played, the last ply is counted by
// count_legal.
template <Side us, bool castling>
std::uint64_t perft_for(Position& position, int depth, LeafCount leaves) {
    if (depth == 1 && leaves == LeafCount::bulk) return count_legal<us>(position);
    const MoveList moves(position, us);
    const Bitboard risks = detail::king_attacked_for<us>(position)
                               ? ~Bitboard{0}
                               : legality_risk_squares(position, us);
    std::uint64_t nodes = 0;
    for (const Move m : moves) {
        const UndoRecord undo = detail::make_move_for<us, castling>(position, m);
        const bool risky = move_is_ep(m) || (risks & square_bit[move_from(m)]);
        if (!risky || !detail::king_attacked_for<us>(position)) {
            if (depth == 1)
                ++nodes;
            else if (castling && position.castling_rights)
                nodes += perft_for<1 - us, true>(position, depth - 1, leaves);
            else
                nodes += perft_for<1 - us, false>(position, depth - 1, leaves);
        }
        detail::unmake_move_for<us, castling>(position, m, undo);
    }
    return nodes;
}

}  // namespace

std::uint64_t perft(Position& position, int depth, LeafCount leaves) {
    if (depth <= 0) return 1;
    if (position.castling_rights)
        return position.side_to_move == white ? perft_for<white, true>(position, depth, leaves)
                                              : perft_for<black, true>(position, depth, leaves);
    return position.side_to_move == white ? perft_for<white, false>(position, depth, leaves)
                                          : perft_for<black, false>(position, depth, leaves);
}
