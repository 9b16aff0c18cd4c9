#pragma once

#include <type_traits>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/position.h"
#include "core/sides.h"
#include "core/tables.h"

// One move from from to each square of targets, lowest square first; returns one past the last.
inline Move* write_targets(Move* out, int from, Bitboard targets) {
    for (; targets; targets &= targets - 1) *out++ = make_move_value(from, lowest_bit(targets));
    return out;
}

// The moves of us's knights, rooks, bishops and queens, in generation order: each man on s of
// kind k goes to the squares it attacks within allowed(s, k).
template <Side us, class Allowed>
[[gnu::always_inline]] inline Move* piece_moves_within(const Position& p, Allowed&& allowed,
                                                       Move* out) {
    using S = Sides<us>;
    for (Bitboard b = S::knights(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        out = write_targets(out, s, knight_attacks[s] & allowed(s, knight));
    }
    // A slider whose allowed set is empty is not looked up.
    for (Bitboard b = S::rooks(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        if (const Bitboard a = allowed(s, rook))
            out = write_targets(out, s, rook_attacks_from(p, s) & a);
    }
    for (Bitboard b = S::bishops(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        if (const Bitboard a = allowed(s, bishop))
            out = write_targets(out, s, bishop_attacks_from(p, s) & a);
    }
    for (Bitboard b = S::queens(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        if (const Bitboard a = allowed(s, queen))
            out = write_targets(out, s, (rook_attacks_from(p, s) | bishop_attacks_from(p, s)) & a);
    }
    return out;
}

// Every pseudo-legal pawn move of side, in generation order: promotions without capture, pawn
// captures, pushes. The first three groups of generate_moves.
Move* generate_pawn_moves(const Position& position, Side side, Move* out);

// Every pseudo-legal move of side, in the fixed order the mate search relies on: promotions
// without capture, pawn captures, pawn pushes, king, knights, rooks, bishops, queens; each
// set walked lowest square first; castling (king side, then queen side) right after the
// king's steps. Writes from out and returns one past the last move. The mover's own king
// safety is not looked at, except that castling is generated only out of check and not
// through an attacked square.
Move* generate_moves(const Position& position, Side side, Move* out);

// generate_moves in two halves, for a search that often stops before the second: the pawns',
// the king's and the castling moves, then the knights', rooks', bishops' and queens'.
Move* generate_pawn_and_king_moves(const Position& position, Side side, Move* out);
Move* generate_piece_moves(const Position& position, Side side, Move* out);

// The castlings of side that its rights allow, as generate_moves includes them: out of check,
// between king and rook empty, the square the king crosses not attacked.
Move* generate_castling(const Position& position, Side side, Move* out);

// Every pseudo-legal capture of side (en passant and capturing promotions included): pawns,
// king, knights, rooks, bishops, queens.
Move* generate_captures(const Position& position, Side side, Move* out);

// Every pseudo-legal quiet move of side's pawns and pieces onto an empty square on one of the
// eight lines through king_square (side's own king), plus every promotion without capture
// when that king stands on side's promotion row. Never a king move or a capture.
Move* generate_blocks(const Position& position, Side side, Square king_square, Move* out);

// Whether generate_moves lists move for the side to move: for trying a move remembered from
// another position before generating the list.
bool is_generated_move(const Position& position, Move move);

// Whether a generated move of the side to move leaves the mover's king unattacked: the move
// is made, the king tested and the move taken back.
// The side's own make and unmake are spelled out so that the compiler's inlining choices,
// which shift as the headers grow, cannot turn them into calls.
inline bool is_legal_move(Position& position, Move move) {
    return on_side(position.side_to_move, [&](auto us) {
        constexpr Side mover = decltype(us)::side;
        auto test = [&](auto castling) {
            const UndoRecord undo = detail::make_move_for<mover, castling()>(position, move);
            const bool legal = detail::king_attacked_for<mover>(position) == 0;
            detail::unmake_move_for<mover, castling()>(position, move, undo);
            return legal;
        };
        if (position.castling_rights) [[unlikely]]
            return test(std::true_type{});
        return test(std::false_type{});
    });
}

// The legal moves of the side to move, in generation order, written from out (room for
// move_list_capacity moves); returns one past the last. For callers off the search path
// (solution lines, notation, tests); the position is unchanged on return.
Move* legal_moves(Position& position, Move* out);

// A list of moves with its own room, filled when it is made and walked in generation order
// with range-for. The walk may reorder the moves in place.
struct MoveList {
    // The pseudo-legal moves of side, as generate_moves gives them.
    MoveList(const Position& position, Side side) : last(generate_moves(position, side, moves)) {}
    // The legal moves of the side to move, as legal_moves gives them.
    explicit MoveList(Position& position) : last(legal_moves(position, moves)) {}
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;

    Move* begin() { return moves; }
    Move* end() { return last; }
    const Move* begin() const { return moves; }
    const Move* end() const { return last; }
    int size() const { return static_cast<int>(last - moves); }
    bool empty() const { return last == moves; }
    bool contains(Move m) const {
        for (const Move* i = moves; i != last; ++i)
            if (*i == m) return true;
        return false;
    }

    Move moves[move_list_capacity];
    Move* last;
};
