#pragma once

#include "core/position.h"
#include "core/sides.h"
#include "core/tables.h"

// The four occupancy boards as the line lookups read them, for asking what sliders would see
// on a board that differs from the position by a square or two: the other king lifted, a man
// moved.
struct Occupancy {
    Bitboard occupied;
    Bitboard r90;
    Bitboard a1h8;
    Bitboard a8h1;
};

inline Bitboard rook_attacks_in(const Occupancy& o, Square s) {
    return rank_attacks[s][(o.occupied >> (s & 56)) & 255] |
           file_attacks[s][(o.r90 >> ((s & 7) * 8)) & 255];
}

inline Bitboard bishop_attacks_in(const Occupancy& o, Square s) {
    return a1h8_attacks[s][(o.a1h8 >> a1h8_shift[s]) & a1h8_length_mask[s]] |
           a8h1_attacks[s][(o.a8h1 >> a8h1_shift[s]) & a8h1_length_mask[s]];
}

// The squares next to the king of side them that it could step to if it were to move now:
// empty or holding a man of ours, and attacked by none of ours once that king is lifted from
// its square (so that a line through it reaches the squares behind). A slider is looked up
// only while squares are left that its lines pass through. The occupancy without that king
// is written to o once the sliders are to be looked up: of its rotated boards, those that our
// sliders read (o is left as it was when there are no flights).
template <Side us>
[[gnu::always_inline]] inline Bitboard king_flights(const Position& p, Occupancy& o) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int k = T::king(p);
    Bitboard free =
        king_attacks[k] & ~T::own(p) & ~S::pawn_targets(S::pawns(p)) & ~king_attacks[S::king(p)];
    for (Bitboard b = S::knights(p); b && free; b &= b - 1) free &= ~knight_attacks[lowest_bit(b)];
    if (!free) return 0;
    // Each pair of occupancy boards only when a slider of ours reads it, or one that a pawn
    // may promote to.
    o.occupied = p.occupied & square_clear[k];
    const Bitboard straight = S::rooks(p) | S::queens(p);
    const Bitboard diagonal = S::bishops(p) | S::queens(p);
    if (straight || S::pawns(p)) {
        o.r90 = p.occupied_r90 & r90_clear[k];
        for (Bitboard b = straight; b; b &= b - 1) {
            const int s = lowest_bit(b);
            if (rook_rays[s] & free) free &= ~rook_attacks_in(o, s);
        }
    }
    if (diagonal || S::pawns(p)) {
        o.a1h8 = p.occupied_a1h8 & a1h8_clear[k];
        o.a8h1 = p.occupied_a8h1 & a8h1_clear[k];
        for (Bitboard b = diagonal; b; b &= b - 1) {
            const int s = lowest_bit(b);
            if (bishop_rays[s] & free) free &= ~bishop_attacks_in(o, s);
        }
    }
    return free;
}

// The same, for a caller that needs no occupancy.
template <Side us>
inline Bitboard king_flights(const Position& p) {
    Occupancy o;
    return king_flights<us>(p, o);
}

// The other king's flights once our man of the given kind (no pawn) has gone from from to to,
// found without playing the move; pawns false when we have none. The square to itself is left
// out, and so are the squares of covered: the caller has made sure that the king cannot take
// the man there, and that the man covers them from to.
template <Side us, bool pawns>
[[gnu::always_inline]] inline Bitboard flights_after(const Position& p, Move m, int kind,
                                                     Bitboard covered) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int k = T::king(p), from = move_from(m), to = move_to(m);
    const Bitboard moved = square_bit[to], stays = square_clear[from];
    Bitboard free = king_attacks[k] & ~T::own(p) & ~moved & ~covered &
                    ~king_attacks[kind == king ? to : S::king(p)];
    if constexpr (pawns) free &= ~S::pawn_targets(S::pawns(p));
    const Bitboard knights = (S::knights(p) & stays) | (kind == knight ? moved : 0);
    for (Bitboard b = knights; b && free; b &= b - 1) free &= ~knight_attacks[lowest_bit(b)];
    if (!free) return 0;
    // Each pair of occupancy boards only for the sliders that read it.
    Occupancy o;
    o.occupied = (p.occupied & square_clear[k] & stays) | moved;
    const Bitboard straight =
        ((S::rooks(p) | S::queens(p)) & stays) | (kind == rook || kind == queen ? moved : 0);
    if (straight) {
        o.r90 = (p.occupied_r90 & r90_clear[k] & r90_clear[from]) | ~r90_clear[to];
        for (Bitboard b = straight; b && free; b &= b - 1) {
            const int s = lowest_bit(b);
            if (rook_rays[s] & free) free &= ~rook_attacks_in(o, s);
        }
    }
    const Bitboard diagonal =
        ((S::bishops(p) | S::queens(p)) & stays) | (kind == bishop || kind == queen ? moved : 0);
    if (diagonal && free) {
        o.a1h8 = (p.occupied_a1h8 & a1h8_clear[k] & a1h8_clear[from]) | ~a1h8_clear[to];
        o.a8h1 = (p.occupied_a8h1 & a8h1_clear[k] & a8h1_clear[from]) | ~a8h1_clear[to];
        for (Bitboard b = diagonal; b && free; b &= b - 1) {
            const int s = lowest_bit(b);
            if (bishop_rays[s] & free) free &= ~bishop_attacks_in(o, s);
        }
    }
    return free;
}

// What one of our men of the given kind attacks from s over occupancy o.
template <Side us>
inline Bitboard man_attacks(int kind, Square s, const Occupancy& o) {
    switch (kind) {
        case pawn:
            return Sides<us>::pawn_targets(square_bit[s]);
        case knight:
            return knight_attacks[s];
        case rook:
            return rook_attacks_in(o, s);
        case bishop:
            return bishop_attacks_in(o, s);
        case queen:
            return rook_attacks_in(o, s) | bishop_attacks_in(o, s);
        default:
            return king_attacks[s];
    }
}

// The other king's flights, found once per position by the side to move, to rule out moves
// that cannot mate before they are played. A move of ours changes what attacks a square only
// through the man it moves (from its target square) and the lines through the square it
// leaves, and it may occupy one square itself; a flight outside all three stays a flight, and
// the move is no mate. En passant, which empties a third square, and castling, which moves a
// rook too, are never ruled out.
struct Flights {
    Bitboard squares;  // the other king's flights
    Occupancy lifted;  // the occupancy without that king, as our sliders read it; read only
                       // when there are flights
};

template <Side us>
[[gnu::always_inline]] inline Flights flights_for(const Position& p) {
    Flights f;
    f.squares = king_flights<us>(p, f.lifted);
    return f;
}

// False only for a move of ours after which a flight is still free, judged without playing
// it. kind is the moved man's (the promoted one's for a promotion).
template <Side us>
inline bool may_take_flights(const Flights& f, Move m, int kind) {
    const int from = move_from(m), to = move_to(m);
    const Bitboard left = f.squares & ~queen_rays[from] & ~square_bit[to];
    // En passant and castling move a second man.
    if (!left || move_is_ep(m) || (kind == king && (to - from == 2 || from - to == 2))) return true;
    return !(left & ~man_attacks<us>(kind, to, f.lifted));
}

// For a man of ours of the given kind on from: those of the targets within from which it might
// leave no flight free by the rule above, found without a line lookup (a slider must at least
// share a line with every flight it is to take); all of within when the rule rules out none.
// The scan of the flights stops once no target is left.
template <Side us>
inline Bitboard flight_takers(const Flights& f, Square from, int kind,
                              Bitboard within = ~Bitboard{0}) {
    Bitboard targets = within;
    for (Bitboard left = f.squares & ~queen_rays[from]; left && targets; left &= left - 1) {
        const int s = lowest_bit(left);
        Bitboard from_where;
        switch (kind) {
            case pawn:  // ours attacks s from where one of theirs on s would attack
                from_where = Sides<Sides<us>::them>::pawn_targets(square_bit[s]);
                break;
            case knight:
                from_where = knight_attacks[s];
                break;
            case rook:
                from_where = rook_rays[s];
                break;
            case bishop:
                from_where = bishop_rays[s];
                break;
            case queen:
                from_where = queen_rays[s];
                break;
            default:
                from_where = king_attacks[s];
                break;
        }
        targets &= from_where | square_bit[s];
    }
    return targets;
}
