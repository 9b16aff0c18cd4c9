#pragma once

#include <array>
#include <cassert>

#include "core/position.h"
#include "core/sides.h"
#include "core/tables.h"

// What unmake_move needs that the position and the move cannot give back.
struct UndoRecord {
    std::int8_t prev_ep_square;
    // The piece removed: the one on the to-square, or the pawn taken en passant; 0 for none.
    PieceCode captured;
    std::int8_t prev_castling_rights;
    Bitboard prev_occupied_r90;
    Bitboard prev_occupied_a1h8;
    Bitboard prev_occupied_a8h1;
};

// Whether a move of the side to move, not yet played, is a castling: a king move of two files.
inline bool is_castling(const Position& p, Move m) {
    const int from = move_from(m), to = move_to(m);
    return (p.board[from] == king || p.board[from] == -king) && (to - from == 2 || from - to == 2);
}

// The rook of a castling whose king goes from `from` to `to` starts in the corner on the king's
// side and ends on the square the king crossed.
constexpr int castling_rook_from(int from, int to) {
    return to > from ? to + 1 : to - 2;
}
constexpr int castling_rook_to(int from, int to) {
    return (from + to) / 2;
}

// The castling rights a move keeps, by each square it leaves or reaches: a king's or rook's
// starting square, emptied or taken, ends the rights that need that man.
constexpr auto castling_rights_kept = [] {
    std::array<std::int8_t, 64> kept{};
    for (auto& k : kept) k = 15;
    kept[60] = 15 & ~(white_king_side | white_queen_side);
    kept[63] = 15 & ~white_king_side;
    kept[56] = 15 & ~white_queen_side;
    kept[4] = 15 & ~(black_king_side | black_queen_side);
    kept[7] = 15 & ~black_king_side;
    kept[0] = 15 & ~black_queen_side;
    return kept;
}();

namespace detail {

// The set of a pawn, rook, knight, bishop or queen code. A switch rather than a table of
// offsets: moves come grouped by piece, so the branch predicts well and the update does not
// wait for a dependent load. Kings and empty squares have no set: asking for one is a fault
// of the caller, which debug builds stop at. The white queens stand last, as the switch's
// default, because naming them as a case of their own (with a trap or an unreachable mark
// for the rest) makes the compiler lay the switch out in a way that costs perft 8 to 10 %.
inline Bitboard& set_of(Position& p, int code) {
    assert(code != 0 && code >= -queen && code <= queen && "set_of: no set for this code");
    switch (code) {
        case -5:
            return p.black_queens;
        case -4:
            return p.black_bishops;
        case -3:
            return p.black_knights;
        case -2:
            return p.black_rooks;
        case -1:
            return p.black_pawns;
        case 1:
            return p.white_pawns;
        case 2:
            return p.white_rooks;
        case 3:
            return p.white_knights;
        case 4:
            return p.white_bishops;
        default:  // 5
            return p.white_queens;
    }
}

}  // namespace detail

// Puts a man of the given code (not 0) on the empty square s, keeping every board in step:
// its set or king field, its colour's set, the occupancy and its three rotations.
inline void put_piece(Position& p, Square s, int code) {
    assert(p.board[s] == 0 && code != 0 && "put_piece: needs a man and an empty square");
    p.board[s] = static_cast<PieceCode>(code);
    if (code > 0)
        p.white_pieces |= square_bit[s];
    else
        p.black_pieces |= square_bit[s];
    if (code == king)
        p.white_king = s;
    else if (code == -king)
        p.black_king = s;
    else
        detail::set_of(p, code) |= square_bit[s];
    p.occupied |= square_bit[s];
    p.occupied_r90 |= r90_set[s];
    p.occupied_a1h8 |= a1h8_set[s];
    p.occupied_a8h1 |= a8h1_set[s];
}

// Takes the man off the occupied square s, keeping every board in step as put_piece does. A
// king's field keeps its square until a king is put back.
inline void remove_piece(Position& p, Square s) {
    const int code = p.board[s];
    assert(code != 0 && "remove_piece: the square is empty");
    p.board[s] = 0;
    if (code > 0)
        p.white_pieces &= square_clear[s];
    else
        p.black_pieces &= square_clear[s];
    if (code != king && code != -king) detail::set_of(p, code) &= square_clear[s];
    p.occupied &= square_clear[s];
    p.occupied_r90 &= r90_clear[s];
    p.occupied_a1h8 &= a1h8_clear[s];
    p.occupied_a8h1 &= a8h1_clear[s];
}

namespace detail {

// A castling rook of us's from one square to another: its own bits and the board, which making
// and taking back the castling change alike.
template <Side us>
inline void shift_castling_rook(Position& p, int from, int to) {
    using S = Sides<us>;
    const Bitboard both = square_bit[from] | square_bit[to];
    S::own(p) ^= both;
    S::rooks(p) ^= both;
    p.board[to] = p.board[from];
    p.board[from] = 0;
}

// The rook's move of a castling whose king goes from `from` to `to`. Its rotated bits are set
// here; make_move_for's update of the king's squares leaves them alone. Out of line: inlined,
// it cost the searches of positions with rights half a percent of their instructions.
template <Side us>
[[gnu::cold, gnu::noinline]] inline void move_castling_rook(Position& p, int from, int to) {
    const int rook_from = castling_rook_from(from, to), rook_to = castling_rook_to(from, to);
    shift_castling_rook<us>(p, rook_from, rook_to);
    p.occupied_r90 = (p.occupied_r90 & r90_clear[rook_from]) | r90_set[rook_to];
    p.occupied_a1h8 = (p.occupied_a1h8 & a1h8_clear[rook_from]) | a1h8_set[rook_to];
    p.occupied_a8h1 = (p.occupied_a8h1 & a8h1_clear[rook_from]) | a8h1_set[rook_to];
}

// unmake_move_for's half of it: the rotated boards come back from the record.
template <Side us>
[[gnu::cold, gnu::noinline]] inline void take_back_castling_rook(Position& p, int from, int to) {
    shift_castling_rook<us>(p, castling_rook_to(from, to), castling_rook_from(from, to));
}

// The first and last steps that every make takes: the record of what the move cannot give
// back itself and the turn passed; then the occupied boards and the rights once the men stand.
template <Side us>
[[gnu::always_inline]] inline UndoRecord pass_the_move(Position& p, int rights) {
    const UndoRecord record{static_cast<std::int8_t>(p.ep_square),
                            0,
                            static_cast<std::int8_t>(rights),
                            p.occupied_r90,
                            p.occupied_a1h8,
                            p.occupied_a8h1};
    p.side_to_move = Sides<us>::them;
    p.ep_square = no_square;
    return record;
}

template <bool castling>
[[gnu::always_inline]] inline void finish_occupancy(Position& p, int from, int to, int rights) {
    p.occupied = p.white_pieces | p.black_pieces;
    p.occupied_r90 = (p.occupied_r90 & r90_clear[from]) | r90_set[to];
    p.occupied_a1h8 = (p.occupied_a1h8 & a1h8_clear[from]) | a1h8_set[to];
    p.occupied_a8h1 = (p.occupied_a8h1 & a8h1_clear[from]) | a8h1_set[to];
    if constexpr (castling)
        if (rights) [[unlikely]]
            p.castling_rights = rights & castling_rights_kept[from] & castling_rights_kept[to];
}

// What every unmake gives back from the record before its men go back.
template <Side us, bool castling>
[[gnu::always_inline]] inline void take_back_the_turn(Position& p, const UndoRecord& record) {
    p.ep_square = record.prev_ep_square;
    p.side_to_move = us;
    if constexpr (castling) p.castling_rights = record.prev_castling_rights;
    p.occupied_r90 = record.prev_occupied_r90;
    p.occupied_a1h8 = record.prev_occupied_a1h8;
    p.occupied_a8h1 = record.prev_occupied_a8h1;
}

// castling false leaves the rights and the rook alone: for callers that know the position
// has no rights, so that no castling can be among its moves or arise below it.
template <Side us, bool castling = true>
[[gnu::always_inline]] inline UndoRecord make_move_for(Position& p, Move move) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    constexpr int sign = S::sign;

    const int from = move_from(move), to = move_to(move), pc = move_promotion(move);
    const int rights = castling ? p.castling_rights : 0;
    UndoRecord record = pass_the_move<us>(p, rights);

    const int piece = p.board[from];
    const int victim = p.board[to];
    const Bitboard from_to = square_bit[from] | square_bit[to];
    S::own(p) ^= from_to;
    p.board[from] = 0;
    if (pc == 0) {
        if (piece == sign * king) {
            S::king(p) = to;
            if constexpr (castling)
                if (to - from == 2 || from - to == 2) move_castling_rook<us>(p, from, to);
        } else {
            set_of(p, piece) ^= from_to;
            if (piece == sign * pawn && to == from - sign * 16) p.ep_square = from - sign * 8;
        }
        p.board[to] = static_cast<PieceCode>(piece);
        if (victim != 0 && victim != -sign * king) {
            S::enemy(p) ^= square_bit[to];
            set_of(p, victim) ^= square_bit[to];
            record.captured = static_cast<PieceCode>(victim);
        }
        if (move_is_ep(move)) {
            const int v = to - S::step;
            S::enemy(p) &= square_clear[v];
            T::pawns(p) &= square_clear[v];
            p.board[v] = 0;
            record.captured = static_cast<PieceCode>(-sign * pawn);
            p.occupied_r90 &= r90_clear[v];
            p.occupied_a1h8 &= a1h8_clear[v];
            p.occupied_a8h1 &= a8h1_clear[v];
        }
    } else {
        const int promoted = sign * promotion_piece[pc];
        S::pawns(p) &= square_clear[from];
        p.board[to] = static_cast<PieceCode>(promoted);
        if (victim != 0) {
            S::enemy(p) ^= square_bit[to];
            if (victim != -sign * king && victim != -sign * pawn)
                set_of(p, victim) ^= square_bit[to];
            record.captured = static_cast<PieceCode>(victim);
        }
        set_of(p, promoted) |= square_bit[to];
    }
    finish_occupancy<castling>(p, from, to, rights);
    assert(position_consistent(p));
    return record;
}

template <Side us, bool castling = true>
[[gnu::always_inline]] inline void unmake_move_for(Position& p, Move move,
                                                   const UndoRecord& record) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    constexpr int sign = S::sign;

    const int from = move_from(move), to = move_to(move), pc = move_promotion(move);
    const int piece = p.board[to];
    const int captured = record.captured;
    take_back_the_turn<us, castling>(p, record);
    const Bitboard from_to = square_bit[from] | square_bit[to];
    S::own(p) ^= from_to;
    if (pc != 0) {
        p.board[to] = static_cast<PieceCode>(captured);
        S::pawns(p) |= square_bit[from];
        p.board[from] = static_cast<PieceCode>(sign * pawn);
        if (captured != 0) {
            S::enemy(p) |= square_bit[to];
            if (captured != -sign * pawn) set_of(p, captured) |= square_bit[to];
        }
        set_of(p, piece) &= square_clear[to];
    } else {
        if (piece == sign * king) {
            S::king(p) = from;
            if constexpr (castling)
                if (to - from == 2 || from - to == 2) take_back_castling_rook<us>(p, from, to);
        } else
            set_of(p, piece) ^= from_to;
        p.board[to] = static_cast<PieceCode>(captured);
        p.board[from] = static_cast<PieceCode>(piece);
        if (move_is_ep(move)) {
            const int v = to - S::step;
            S::enemy(p) |= square_bit[v];
            T::pawns(p) |= square_bit[v];
            p.board[v] = static_cast<PieceCode>(-sign * pawn);
            p.board[to] = 0;
        } else if (captured != 0) {
            S::enemy(p) |= square_bit[to];
            set_of(p, captured) |= square_bit[to];
        }
    }
    p.occupied = p.white_pieces | p.black_pieces;
    assert(position_consistent(p));
}

// make_move_for and unmake_move_for for a move that is no castling, promotion, en passant or
// pawn's step: a step of us's king (king_step, most of the search's defender replies) or a
// move of a knight, rook, bishop or queen, with less to decide.
template <Side us, bool castling, bool king_step>
[[gnu::always_inline]] inline UndoRecord make_plain_move_for(Position& p, int from, int to) {
    using S = Sides<us>;
    constexpr int sign = S::sign;
    const int rights = castling ? p.castling_rights : 0;
    UndoRecord record = pass_the_move<us>(p, rights);
    const int piece = king_step ? sign * king : p.board[from];
    const int victim = p.board[to];
    const Bitboard from_to = square_bit[from] | square_bit[to];
    S::own(p) ^= from_to;
    if constexpr (king_step)
        S::king(p) = to;
    else
        set_of(p, piece) ^= from_to;
    p.board[from] = 0;
    p.board[to] = static_cast<PieceCode>(piece);
    if (victim != 0 && victim != -sign * king) {
        S::enemy(p) ^= square_bit[to];
        set_of(p, victim) ^= square_bit[to];
        record.captured = static_cast<PieceCode>(victim);
    }
    finish_occupancy<castling>(p, from, to, rights);
    assert(position_consistent(p));
    return record;
}

template <Side us, bool castling, bool king_step>
[[gnu::always_inline]] inline void unmake_plain_move_for(Position& p, int from, int to,
                                                         const UndoRecord& record) {
    using S = Sides<us>;
    const int piece = king_step ? S::sign * king : p.board[to];
    const int captured = record.captured;
    take_back_the_turn<us, castling>(p, record);
    const Bitboard from_to = square_bit[from] | square_bit[to];
    S::own(p) ^= from_to;
    if constexpr (king_step)
        S::king(p) = from;
    else
        set_of(p, piece) ^= from_to;
    p.board[to] = static_cast<PieceCode>(captured);
    p.board[from] = static_cast<PieceCode>(piece);
    if (captured != 0) {
        S::enemy(p) |= square_bit[to];
        set_of(p, captured) |= square_bit[to];
    }
    p.occupied = p.white_pieces | p.black_pieces;
    assert(position_consistent(p));
}

template <Side us, bool castling = true>
[[gnu::always_inline]] inline UndoRecord make_king_step_for(Position& p, int from, int to) {
    return make_plain_move_for<us, castling, true>(p, from, to);
}

template <Side us, bool castling = true>
[[gnu::always_inline]] inline void unmake_king_step_for(Position& p, int from, int to,
                                                        const UndoRecord& record) {
    unmake_plain_move_for<us, castling, true>(p, from, to, record);
}

template <Side us, bool castling = true>
[[gnu::always_inline]] inline UndoRecord make_piece_move_for(Position& p, int from, int to) {
    return make_plain_move_for<us, castling, false>(p, from, to);
}

template <Side us, bool castling = true>
[[gnu::always_inline]] inline void unmake_piece_move_for(Position& p, int from, int to,
                                                         const UndoRecord& record) {
    unmake_plain_move_for<us, castling, false>(p, from, to, record);
}

}  // namespace detail

// Plays a move of the side to move in place and returns what unmake_move needs. The move
// must come from the generators for this position (or be a king step to an empty square).
// A position without castling rights takes the path that skips the rights and the rook;
// make_move<false> takes it without asking, for searches that know there are none, and its
// record goes to unmake_move<false>.
template <bool castling = true>
inline UndoRecord make_move(Position& position, Move move) {
    if (castling && position.castling_rights) [[unlikely]]
        return position.side_to_move == white ? detail::make_move_for<white, true>(position, move)
                                              : detail::make_move_for<black, true>(position, move);
    return position.side_to_move == white ? detail::make_move_for<white, false>(position, move)
                                          : detail::make_move_for<black, false>(position, move);
}

// Takes back the move that make_move played, given its record; moves nest strictly.
template <bool castling = true>
inline void unmake_move(Position& position, Move move, const UndoRecord& record) {
    if (castling && record.prev_castling_rights) [[unlikely]] {
        if (position.side_to_move == white)
            detail::unmake_move_for<black, true>(position, move, record);
        else
            detail::unmake_move_for<white, true>(position, move, record);
        return;
    }
    if (position.side_to_move == white)
        detail::unmake_move_for<black, false>(position, move, record);
    else
        detail::unmake_move_for<white, false>(position, move, record);
}
