#include "core/checkmate.h"

#include "core/attacks.h"
#include "core/check_squares.h"
#include "core/flights.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/sides.h"

bool no_reply_among_candidates(Position& p, AttackKind kind) {
    const Side side = p.side_to_move;
    const int k = king_square(p, side);

    for (Bitboard steps = king_attacks[k] & ~p.occupied; steps; steps &= steps - 1)
        if (is_legal_move(p, make_move_value(k, lowest_bit(steps)))) return false;

    Move list[move_list_capacity];
    Move* end = generate_captures(p, side, list);
    for (Move* m = list; m != end; ++m)
        if (is_legal_move(p, *m)) return false;

    const int checker = kind < 0 ? -kind : kind;
    if (checker == king || checker == knight || checker == pawn) return true;

    end = generate_blocks(p, side, k, list);
    for (Move* m = list; m != end; ++m)
        if (is_legal_move(p, *m)) return false;
    return true;
}

namespace {

// The men of the other side that attack our king.
template <Side us>
Bitboard checkers_of(const Position& p) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int k = S::king(p);
    Bitboard found = (T::pawn_attackers(k) & T::pawns(p)) | (knight_attacks[k] & T::knights(p)) |
                     (king_attacks[k] & square_bit[T::king(p)]);
    const Bitboard sliders = (rook_rays[k] & (T::rooks(p) | T::queens(p))) |
                             (bishop_rays[k] & (T::bishops(p) | T::queens(p)));
    for (Bitboard b = sliders; b; b &= b - 1) {
        const int from = lowest_bit(b);
        if (!(between[k][from] & p.occupied)) found |= square_bit[from];
    }
    return found;
}

// no_legal_reply once the king is known to be in check by checkers and to have no flight.
template <Side us>
bool no_reply_but_flights(Position& p, Bitboard checkers) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int k = S::king(p);
    const Bitboard own = S::own(p);
    const Bitboard straight = T::rooks(p) | T::queens(p);
    const Bitboard diagonal = T::bishops(p) | T::queens(p);
    // Two checkers, or the other king beside ours: only the king can move.
    if ((checkers & (checkers - 1)) || (checkers & square_bit[T::king(p)])) return true;

    if (p.ep_square != no_square) {
        for (Bitboard b = S::pawn_attackers(p.ep_square) & S::pawns(p); b; b &= b - 1)
            if (is_legal_move(p, make_move_value(lowest_bit(b), p.ep_square, 0, true)))
                return false;
    }

    const int checker_square = lowest_bit(checkers);
    // Only a slider's check can be blocked; a pawn's or knight's has no squares between.
    const Bitboard between_squares =
        (checkers & (straight | diagonal)) ? between[k][checker_square] : 0;
    const Bitboard targets = checkers | between_squares;

    const Bitboard pinned = lone_blockers(p, k, straight, diagonal, own);
    const Bitboard pawns = S::pawns(p) & ~pinned;
    if (S::pawn_attackers(checker_square) & pawns) return false;
    if (between_squares) {
        const Bitboard empty = ~p.occupied;
        const Bitboard singles = S::forward(pawns) & empty;
        const Bitboard doubles = S::forward(S::forward(pawns & S::start_row) & empty) & empty;
        if ((singles | doubles) & between_squares) return false;
    }
    for (Bitboard b = S::knights(p) & ~pinned; b; b &= b - 1)
        if (knight_attacks[lowest_bit(b)] & targets) return false;
    for (Bitboard b = (S::rooks(p) | S::queens(p)) & ~pinned; b; b &= b - 1)
        if (rook_attacks_from(p, lowest_bit(b)) & targets) return false;
    for (Bitboard b = (S::bishops(p) | S::queens(p)) & ~pinned; b; b &= b - 1)
        if (bishop_attacks_from(p, lowest_bit(b)) & targets) return false;
    return true;
}

// In check, the legal replies are found from the check itself instead of playing candidates:
// a king step to a square nothing attacks with the king lifted; against a single check, a
// capture of the checker or a move onto a square between it and the king by a man that is
// not pinned (a pinned man can do neither: its line and the checker's meet only at the king).
// En passant, which empties a third square, is played out.
template <Side us>
bool no_legal_reply(Position& p) {
    const Bitboard checkers = checkers_of<us>(p);
    if (!checkers || king_flights<Sides<us>::them>(p)) return false;
    return no_reply_but_flights<us>(p, checkers);
}

}  // namespace

bool is_checkmated(Position& p) {
    return p.side_to_move == white ? no_legal_reply<white>(p) : no_legal_reply<black>(p);
}

namespace {

// The moves of us that may mate, a superset: each may give check (by check_squares) and
// leaves the other king no flight (by king_flights). Pawns' moves are generated and filtered,
// the other men's targets restricted before they are written.
template <Side us>
[[gnu::always_inline]] inline Move* mate_candidates(const Position& p, const CheckSquares& c,
                                                    const Flights& f, Move* out) {
    using S = Sides<us>;
    const Bitboard not_own = ~S::own(p);
    if (S::pawns(p)) {
        Move* const end = generate_pawn_moves(p, us, out);
        for (Move* m = out; m != end; ++m) {
            const int promotion = move_promotion(*m);
            if (may_give_check(p, c, *m) &&
                may_take_flights<us>(f, *m, promotion ? promotion_piece[promotion] : pawn))
                *out++ = *m;
        }
    }
    const int k = S::king(p);
    if (c.discoverers & square_bit[k])
        out = write_targets(out, k, king_attacks[k] & not_own & flight_takers<us>(f, k, king));
    // A castling's rook may check; it moves two men, so no flight rules it out.
    if (c.by_kind[king]) [[unlikely]]
        out = generate_castling(p, us, out);
    Move* const pieces = out;
    out = piece_moves_within<us>(
        p,
        [&](int s, int kind) {
            const Bitboard reach =
                (c.discoverers & square_bit[s]) ? not_own : not_own & c.by_kind[kind];
            return reach ? reach & flight_takers<us>(f, s, kind) : 0;
        },
        out);
    // The sliders' targets were cut by their lines alone; now by what they see.
    Move* kept = pieces;
    for (Move* m = pieces; m != out; ++m) {
        const int kind = p.board[move_from(*m)] * S::sign;
        if (kind == knight || may_take_flights<us>(f, *m, kind)) *kept++ = *m;
    }
    return kept;
}

// Whether a candidate checks for certain, before it is played: it puts its man (a promoted
// one included) on a square from which that kind checks as the board stands, and it is none
// of the moves for which the check squares only tell that a check is possible (a
// discoverer's, which may stay on its line; a castling, from our king's square; en passant; a
// promotion from a line through the king, whose new man may look back through the square it
// left).
inline bool checks_for_certain(const CheckSquares& c, Square own_king, Move m) {
    const Bitboard from = square_bit[move_from(m)];
    return !((c.discoverers | square_bit[own_king]) & from) && !move_is_ep(m) &&
           !(move_promotion(m) && (c.king_lines & from));
}

// Whether the other king could take the man that move m puts next to it, judged without
// playing it: nothing of ours besides that man defends its square once the man has left its
// own square and the king has left its (a line through the king's square reaches on). Such a
// move does not mate. A king's move and en passant are left to be played.
template <Side us>
[[gnu::always_inline]] inline bool king_takes_mover(const Position& p, Move m) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int from = move_from(m), to = move_to(m), k = T::king(p);
    if (!(king_attacks[k] & square_bit[to]) || move_is_ep(m) || from == S::king(p)) return false;
    const Bitboard others = ~square_bit[from];
    if ((S::pawn_attackers(to) & S::pawns(p) & others) ||
        (knight_attacks[to] & S::knights(p) & others) ||
        (king_attacks[to] & square_bit[S::king(p)]))
        return false;
    const Bitboard occupancy = p.occupied & others & square_clear[k];
    const Bitboard sliders = ((rook_rays[to] & (S::rooks(p) | S::queens(p))) |
                              (bishop_rays[to] & (S::bishops(p) | S::queens(p)))) &
                             others;
    for (Bitboard b = sliders; b; b &= b - 1)
        if (!(between[to][lowest_bit(b)] & occupancy)) return false;
    return true;
}

// Whether move m of our man of the given kind mates, in a position without castling rights
// (pawns false when we have none); played only when the other king can take neither the man
// nor a flight once it has moved. The move has passed the flight screen: the flights off the
// lines through its square of departure, taken from it, need no second look.
template <Side us, int kind, bool pawns>
[[gnu::noinline]] bool piece_move_mates(Position& p, Move m, Bitboard discoverers,
                                        Bitboard flights) {
    using S = Sides<us>;
    if (king_takes_mover<us>(p, m) ||
        flights_after<us, pawns>(p, m, kind, flights & ~queen_rays[move_from(m)]))
        return false;
    const bool checks = kind != king && !(discoverers & square_bit[move_from(m)]);
    const UndoRecord undo = detail::make_move_for<us, false>(p, m);
    const bool mates = (checks || move_gives_check(p, m)) && !detail::king_attacked_for<us>(p) &&
                       no_reply_but_flights<S::them>(p, checkers_of<S::them>(p));
    detail::unmake_move_for<us, false>(p, m, undo);
    return mates;
}

// Whether one of our pawn moves mates, in a position without castling rights: the moves
// generated, screened by the check squares and the flights, and played.
template <Side us>
[[gnu::noinline]] bool some_pawn_move_mates(Position& p, const Flights& f, Bitboard discoverers) {
    using S = Sides<us>;
    const CheckSquares c = detail::check_squares_with<us>(p, discoverers);
    Move list[move_list_capacity];
    Move* const end = generate_pawn_moves(p, us, list);
    for (Move* m = list; m != end; ++m) {
        const int promotion = move_promotion(*m);
        if (!may_give_check(p, c, *m) ||
            !may_take_flights<us>(f, *m, promotion ? promotion_piece[promotion] : pawn) ||
            king_takes_mover<us>(p, *m))
            continue;
        const bool checks = checks_for_certain(c, S::king(p), *m);
        const UndoRecord undo = detail::make_move_for<us, false>(p, *m);
        const bool mates = (checks || move_gives_check(p, *m)) && !king_flights<us>(p) &&
                           !detail::king_attacked_for<us>(p) &&
                           no_reply_but_flights<S::them>(p, checkers_of<S::them>(p));
        detail::unmake_move_for<us, false>(p, *m, undo);
        if (mates) return true;
    }
    return false;
}

// has_mating_move in a position without castling rights (pawns false when we have none), the
// candidates tried as they are found: each man's targets are first cut by its rays and the
// king's lines, which need no lookup, and by the flights; the check squares and the man's own
// lookup are taken only for what is left, and most positions have nothing left. The pawns'
// moves come last.
template <Side us, bool pawns>
bool some_move_mates(Position& p) {
    using S = Sides<us>;
    const Flights f = flights_for<us>(p);
    const Bitboard discoverers = detail::discoverers_for<us>(p);
    const int k = Sides<S::them>::king(p);
    const Bitboard not_own = ~S::own(p);
    const int own_king = S::king(p);
    if (discoverers & square_bit[own_king]) {
        for (Bitboard t = king_attacks[own_king] & not_own & flight_takers<us>(f, own_king, king);
             t; t &= t - 1)
            if (piece_move_mates<us, king, pawns>(p, make_move_value(own_king, lowest_bit(t)),
                                                  discoverers, f.squares))
                return true;
    }
    // Of the check squares only those of the kinds asked for are looked up, once.
    Bitboard straight_checks = 0, diagonal_checks = 0;
    bool straight_known = false, diagonal_known = false;
    const auto straight = [&] {
        if (!straight_known) straight_checks = rook_attacks_from(p, k), straight_known = true;
        return straight_checks;
    };
    const auto diagonal = [&] {
        if (!diagonal_known) diagonal_checks = bishop_attacks_from(p, k), diagonal_known = true;
        return diagonal_checks;
    };
    // The targets of the man on s within its rays that may check and take the flights, less
    // the squares a non-discoverer cannot check from by rays.
    const auto screened = [&](int s, int kind, Bitboard rays, Bitboard check_rays) {
        const bool discovers = (discoverers & square_bit[s]) != 0;
        const Bitboard reach = rays & not_own & (discovers ? ~Bitboard{0} : check_rays);
        return reach ? flight_takers<us>(f, s, kind, reach) : 0;
    };
    for (Bitboard b = S::knights(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        for (Bitboard t = screened(s, knight, knight_attacks[s], knight_attacks[k]); t; t &= t - 1)
            if (piece_move_mates<us, knight, pawns>(p, make_move_value(s, lowest_bit(t)),
                                                    discoverers, f.squares))
                return true;
    }
    for (Bitboard b = S::rooks(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        Bitboard t = screened(s, rook, rook_rays[s], rook_rays[k]);
        if (t && !(discoverers & square_bit[s])) t &= straight();
        if (t) t &= rook_attacks_from(p, s);
        for (; t; t &= t - 1) {
            const Move m = make_move_value(s, lowest_bit(t));
            if (may_take_flights<us>(f, m, rook) &&
                piece_move_mates<us, rook, pawns>(p, m, discoverers, f.squares))
                return true;
        }
    }
    for (Bitboard b = S::bishops(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        Bitboard t = screened(s, bishop, bishop_rays[s], bishop_rays[k]);
        if (t && !(discoverers & square_bit[s])) t &= diagonal();
        if (t) t &= bishop_attacks_from(p, s);
        for (; t; t &= t - 1) {
            const Move m = make_move_value(s, lowest_bit(t));
            if (may_take_flights<us>(f, m, bishop) &&
                piece_move_mates<us, bishop, pawns>(p, m, discoverers, f.squares))
                return true;
        }
    }
    for (Bitboard b = S::queens(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        Bitboard t = screened(s, queen, queen_rays[s], queen_rays[k]);
        if (t && !(discoverers & square_bit[s]))
            t &= (rook_rays[k] & t ? straight() : 0) | (bishop_rays[k] & t ? diagonal() : 0);
        if (t) t &= rook_attacks_from(p, s) | bishop_attacks_from(p, s);
        for (; t; t &= t - 1) {
            const Move m = make_move_value(s, lowest_bit(t));
            if (may_take_flights<us>(f, m, queen) &&
                piece_move_mates<us, queen, pawns>(p, m, discoverers, f.squares))
                return true;
        }
    }
    if constexpr (pawns) return some_pawn_move_mates<us>(p, f, discoverers);
    return false;
}

// With pawns, out of line: the pawnless path, the generator's usual one, stays inlined on its
// own in has_mating_move.
template <Side us>
[[gnu::noinline]] bool some_move_mates_with_pawns(Position& p) {
    return some_move_mates<us, true>(p);
}

// Plays the candidates in turn; castling false when the position has no rights, so that
// make and unmake pass over the rook and the rights.
template <Side us, bool castling>
bool some_candidate_mates(Position& p) {
    using S = Sides<us>;
    const Flights f = flights_for<us>(p);
    const CheckSquares c = detail::check_squares_for<us>(p);
    Move list[move_list_capacity];
    Move* const end = mate_candidates<us>(p, c, f, list);
    for (Move* m = list; m != end; ++m) {
        if (king_takes_mover<us>(p, *m)) continue;
        const bool checks = checks_for_certain(c, S::king(p), *m);
        const UndoRecord undo = detail::make_move_for<us, castling>(p, *m);
        // The flights first: most candidates that check leave one.
        const bool mates = (checks || move_gives_check(p, *m)) && !king_flights<us>(p) &&
                           !detail::king_attacked_for<us>(p) &&
                           no_reply_but_flights<S::them>(p, checkers_of<S::them>(p));
        detail::unmake_move_for<us, castling>(p, *m, undo);
        if (mates) return true;
    }
    return false;
}

}  // namespace

Move* generate_mate_candidates(const Position& position, Move* out) {
    const CheckSquares c = check_squares(position);
    return position.side_to_move == white
               ? mate_candidates<white>(position, c, flights_for<white>(position), out)
               : mate_candidates<black>(position, c, flights_for<black>(position), out);
}

bool has_mating_move(Position& p) {
    if (p.castling_rights) [[unlikely]]
        return p.side_to_move == white ? some_candidate_mates<white, true>(p)
                                       : some_candidate_mates<black, true>(p);
    if (p.side_to_move == white)
        return p.white_pawns ? some_move_mates_with_pawns<white>(p)
                             : some_move_mates<white, false>(p);
    return p.black_pawns ? some_move_mates_with_pawns<black>(p) : some_move_mates<black, false>(p);
}
