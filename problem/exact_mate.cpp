#include "problem/exact_mate.h"

#include "core/attacks.h"
#include "core/check_squares.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/sides.h"
#include "notation/system_notation.h"

namespace {

// Room for the key moves of an ordinary position: 37 texts of six characters with blanks.
constexpr std::size_t solution_text_reserve = 260;

// Result of a node that found no mate within its plies; a defender node returns
// no_mate + 1 (a refutation) as soon as one of its replies escapes.
constexpr int no_mate = 100;

// The moves whose legality must be played out: every move when the king is in check already
// (check, as the move before gave it), else those legality_risk_squares names, and en passant.
[[gnu::always_inline]] inline Bitboard legality_risks(const Position& position, Side mover,
                                                      AttackKind check) {
    if (check) return ~Bitboard{0};
    return legality_risk_squares(position, mover);
}

// The last ply only asks whether some legal move mates; its answer does not depend on the
// order of the scan.
int mates_at_once(Position& position) {
    return has_mating_move(position) ? 1 : no_mate;
}

// The line through the king on k and the square s, which share a rank, file or diagonal.
inline Bitboard line_through(int k, int s) {
    if ((k >> 3) == (s >> 3)) return rank_mask[k >> 3];
    if ((k & 7) == (s & 7)) return file_mask[k & 7];
    return (a1h8_line[k] & square_bit[s]) ? a1h8_line[k] : a8h1_line[k];
}

// The defender's node right before the attacker's last move, where most of the search's nodes
// are. Its replies are scanned in generation order as at any defender node, but their
// legality comes from the board before they are played, so that an illegal one is never
// made: a king step is legal when nothing attacks its target with the king lifted; another
// man's move from a square off every line through the king that an enemy slider stands on is
// legal out of check; from such a square, or in check, the pins and the checkers decide. En
// passant and castling are played out and tested. Returns what search_below_root returns.
template <Side us, bool castling>
int defender_before_last(Position& p, AttackKind check) {
    using S = Sides<us>;
    using T = Sides<S::them>;
    const int k = S::king(p);
    // Worked out at the first move that needs them: most nodes end among the king's steps.
    bool risks_known = false, lines_known = false;
    Bitboard risks = 0, pinned = 0, answers = ~Bitboard{0};
    // Whether a man's move (not the king's) may be legal, false when the pins or the checks
    // rule it out; tested set when it is to be played out.
    const auto may_be_legal = [&](Move m, bool& tested) {
        const int from = move_from(m), to = move_to(m);
        if (move_is_ep(m)) {
            tested = true;
            return true;
        }
        if (!risks_known) {
            risks_known = true;
            risks = legality_risks(p, us, check);
        }
        if (!(risks & square_bit[from])) return true;
        if (!lines_known) {
            lines_known = true;
            pinned = lone_blockers(p, k, T::rooks(p) | T::queens(p), T::bishops(p) | T::queens(p),
                                   S::own(p));
            if (check) {
                const Bitboard checkers = attackers_to(p, k, p.occupied) & T::own(p);
                const int checker = lowest_bit(checkers);
                answers =
                    (checkers & (checkers - 1)) ? 0 : square_bit[checker] | between[k][checker];
            }
        }
        return (answers & square_bit[to]) &&
               (!(pinned & square_bit[from]) || (line_through(k, from) & square_bit[to]));
    };
    bool any_legal = false;
    // The reply's result: 0 when it turns out illegal, 1 when it mates, 2 when the attacker
    // then mates, no_mate + 1 when it escapes. Inlined: left a call, it cost M2 some 0.6 %.
    const auto reply = [&](Move m, bool tested) __attribute__((always_inline)) {
        const UndoRecord undo = detail::make_move_for<us, castling>(p, m);
        int r = 0;
        if (!tested || !detail::king_attacked_for<us>(p)) {
            any_legal = true;
            const AttackKind gives = move_gives_check(p, m);
            if (gives && is_checkmated(p))
                r = 1;
            else
                r = has_mating_move(p) ? 2 : no_mate + 1;
        }
        detail::unmake_move_for<us, castling>(p, m, undo);
        return r;
    };
    // The replies in generation order, the king's steps read off its targets rather than
    // written out first, and played with the king's own make and unmake.
    Move moves[move_list_capacity];
    if (S::pawns(p)) {
        const Move* const end = generate_pawn_moves(p, us, moves);
        for (const Move* i = moves; i != end; ++i) {
            bool tested = false;
            if (!may_be_legal(*i, tested)) continue;
            const int r = reply(*i, tested);
            if (r == 1 || r > no_mate) return r;
        }
    }
    const Bitboard lifted = p.occupied & square_clear[k];
    // A king's step checks only by uncovering a line to the other king.
    const bool step_may_check = (queen_rays[T::king(p)] & square_bit[k]) != 0;
    // The steps' targets less those the other side's pawns, knights and king attack; its
    // sliders are asked step by step, since most nodes end at the first step left.
    Bitboard steps =
        king_attacks[k] & ~S::own(p) & ~T::pawn_targets(T::pawns(p)) & ~king_attacks[T::king(p)];
    for (Bitboard b = T::knights(p); b && steps; b &= b - 1)
        steps &= ~knight_attacks[lowest_bit(b)];
    const Bitboard straight = T::rooks(p) | T::queens(p), diagonal = T::bishops(p) | T::queens(p);
    for (Bitboard b = steps; b; b &= b - 1) {
        const int to = lowest_bit(b);
        if (sliders_attack(to, straight, diagonal, lifted)) continue;
        const Move m = make_move_value(k, to);
        const UndoRecord undo = detail::make_king_step_for<us, castling>(p, k, to);
        any_legal = true;
        const AttackKind gives = step_may_check ? move_gives_check(p, m) : 0;
        const int r = gives && is_checkmated(p) ? 1 : has_mating_move(p) ? 2 : no_mate + 1;
        detail::unmake_king_step_for<us, castling>(p, k, to, undo);
        if (r == 1 || r > no_mate) return r;
    }
    if (castling && (p.castling_rights & (S::king_side | S::queen_side))) [[unlikely]] {
        const Move* const end = generate_castling(p, us, moves);
        for (const Move* i = moves; i != end; ++i) {
            const int r = reply(*i, true);
            if (r == 1 || r > no_mate) return r;
        }
    }
    const Move* const end = generate_piece_moves(p, us, moves);
    for (const Move* i = moves; i != end; ++i) {
        bool tested = false;
        if (!may_be_legal(*i, tested)) continue;
        const int r = reply(*i, tested);
        if (r == 1 || r > no_mate) return r;
    }
    return any_legal ? 2 : no_mate;
}

// False only when no move of us, legal or not, can give check: the check squares of each man
// hold none of its targets, no man of ours stands alone before one of our sliders on a line
// of the other king, no pawn of ours is about to promote, and there is no castling and no en
// passant capture (each of which moves a second man).
template <Side us>
inline bool may_check_at_once(const Position& p) {
    using S = Sides<us>;
    const CheckSquares c = detail::check_squares_for<us>(p);
    if (c.discoverers || c.by_kind[king]) return true;
    const Bitboard not_own = ~S::own(p);
    if (const Bitboard pawns = S::pawns(p)) {
        if (S::forward(pawns) & S::promotion_row) return true;
        if (p.ep_square != no_square && (S::pawn_attackers(p.ep_square) & pawns)) return true;
        const Bitboard empty = ~p.occupied;
        const Bitboard singles = S::forward(pawns) & empty;
        const Bitboard doubles = S::forward(S::forward(pawns & S::start_row) & empty) & empty;
        if ((singles | doubles | (S::pawn_targets(pawns) & S::enemy(p))) & c.by_kind[pawn])
            return true;
    }
    for (Bitboard b = S::knights(p); b; b &= b - 1)
        if (knight_attacks[lowest_bit(b)] & not_own & c.by_kind[knight]) return true;
    for (Bitboard b = S::rooks(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        if ((rook_rays[s] & c.by_kind[rook]) &&
            (rook_attacks_from(p, s) & not_own & c.by_kind[rook]))
            return true;
    }
    for (Bitboard b = S::bishops(p); b; b &= b - 1) {
        const int s = lowest_bit(b);
        if ((bishop_rays[s] & c.by_kind[bishop]) &&
            (bishop_attacks_from(p, s) & not_own & c.by_kind[bishop]))
            return true;
    }
    for (Bitboard b = S::queens(p); b; b &= b - 1)
        if (queen_attacks(p, lowest_bit(b)) & not_own & c.by_kind[queen]) return true;
    return false;
}

// How a move of us, not yet played, stands as to its legality: a king step is judged from the
// board, with the king lifted off its square (king_step when legal, which the root plays with
// the king's own make and unmake); a castling, en passant and a move from one of risks are
// left to be played and tested; any other move is legal.
enum class Legality { illegal, legal, to_test, king_step };

template <Side us>
[[gnu::always_inline]] inline Legality legality_before(const Position& p, Bitboard risks, Move m) {
    const int from = move_from(m), to = move_to(m), k = Sides<us>::king(p);
    if (from == k && (king_attacks[k] & square_bit[to]))
        return attacked_by<Sides<us>::them>(p, to, p.occupied & square_clear[k])
                   ? Legality::illegal
                   : Legality::king_step;
    if (move_is_ep(m) || (risks & square_bit[from])) return Legality::to_test;
    return Legality::legal;
}

// Every node below the root, ply plies from it: even plies are the attacker's, odd ones the
// defender's. Returns the plies to the mate the scan settled on, or no_mate when none is
// within plies (no_mate + 1 from a defender node that found a refutation).
// us is the side to move; castling false when the position searched has no rights (then none
// arises below it). check is what move_gives_check said of the move that led here.
template <Side us, bool castling>
int search_below_root(Position& position, int plies, int ply, AttackKind check) {
    if (plies == 1) return mates_at_once(position);
    if (plies == 2) return defender_before_last<us, castling>(position, check);
    const bool defender = (ply & 1) != 0;
    const Bitboard risks = legality_risks(position, us, check);
    // Only the moves the check squares name can check; the others are not asked after them.
    const CheckSquares checks = detail::check_squares_for<us>(position);
    int best = no_mate;
    // The pieces' moves are written only once the pawns' and the king's have not settled
    // the node, which at a defender's node they mostly do.
    Move moves[move_list_capacity];
    Move* end = generate_pawn_and_king_moves(position, us, moves);
    bool pieces_written = false;
    for (Move* i = moves;; ++i) {
        if (i == end) {
            if (pieces_written) break;
            end = generate_piece_moves(position, us, end);
            pieces_written = true;
            if (i == end) break;
        }
        const Move m = *i;
        // An illegal move leaves best as it was, so the scan goes on as after any other.
        const Legality legality = legality_before<us>(position, risks, m);
        if (legality == Legality::illegal) continue;
        const bool may_check = may_give_check(position, checks, m);
        // Past the pawns' and the king's moves, only the pieces' are left.
        const UndoRecord undo = pieces_written ? detail::make_piece_move_for<us, castling>(
                                                     position, move_from(m), move_to(m))
                                               : detail::make_move_for<us, castling>(position, m);
        int r = no_mate;
        if (legality != Legality::to_test || !detail::king_attacked_for<us>(position)) {
            const AttackKind gives = may_check ? move_gives_check(position, m) : 0;
            if (gives && is_checkmated(position))
                r = 1;
            else if (plies == 3 && best == plies && !may_check_at_once<Sides<us>::them>(position))
                // Once a mate in two is found, only a shorter result can change the node's, and
                // a defender who cannot check cannot mate first.
                r = no_mate;
            else
                r = (plies == 3 ? defender_before_last<Sides<us>::them, castling>(position, gives)
                                : search_below_root<Sides<us>::them, castling>(position, plies - 1,
                                                                               ply + 1, gives)) +
                    1;
            if (r < best) best = r;
        }
        if (pieces_written)
            detail::unmake_piece_move_for<us, castling>(position, move_from(m), move_to(m), undo);
        else
            detail::unmake_move_for<us, castling>(position, m, undo);
        if (best < plies) return best;
        if (defender && r > no_mate) return r;
    }
    return best;
}

// The root, which also applies the filters and writes the key moves.
template <Side us, bool castling>
MateSearchResult search_root(Position& position, int plies, SearchContext& context) {
    std::string& text = context.solution_text;
    text.clear();
    if (text.capacity() < solution_text_reserve) text.reserve(solution_text_reserve);

    // With one ply only mates count, so the moves that cannot mate need not be played.
    Move moves[move_list_capacity];
    const Move* const end = plies == 1 ? generate_mate_candidates(position, moves)
                                       : generate_moves(position, us, moves);
    int best = no_mate;
    int key_count = 0;
    const Bitboard risks = legality_risks(position, us, detail::king_attacked_for<us>(position));
    const CheckSquares checks = detail::check_squares_for<us>(position);
    for (const Move* i = moves; i != end; ++i) {
        const Move m = *i;
        // An illegal move is neither a key nor refused, and leaves best as it was.
        const Legality legality = legality_before<us>(position, risks, m);
        if (legality == Legality::illegal) continue;
        const bool may_check = may_give_check(position, checks, m);
        const UndoRecord undo =
            legality == Legality::king_step
                ? detail::make_king_step_for<us, castling>(position, move_from(m), move_to(m))
                : detail::make_move_for<us, castling>(position, m);
        const KeyMoveFilters& filters = context.filters;
        const bool refused = (filters.no_check_first && move_gives_check(position, m)) ||
                             (filters.no_capture_first && undo.captured != 0);
        int r = no_mate;
        if (legality != Legality::to_test || !detail::king_attacked_for<us>(position)) {
            const AttackKind gives = may_check ? move_gives_check(position, m) : 0;
            if (gives && is_checkmated(position))
                r = 1;
            else if (plies > 1)
                r = (plies == 3 ? defender_before_last<Sides<us>::them, castling>(position, gives)
                                : search_below_root<Sides<us>::them, castling>(position, plies - 1,
                                                                               1, gives)) +
                    1;
            if (r < best) best = r;
        }
        if (legality == Legality::king_step)
            detail::unmake_king_step_for<us, castling>(position, move_from(m), move_to(m), undo);
        else
            detail::unmake_move_for<us, castling>(position, m, undo);
        if (best < plies) return {MateVerdict::shorter, best};
        if (r == plies) {
            if (refused || (filters.one_solution_only && key_count > 0))
                return {MateVerdict::refused, 0};
            if (++key_count > 1) text.push_back(' ');
            char move_text[system_move_text_capacity];
            text.append(move_text, write_system_move(move_text, m, position));
        }
    }
    if (best == plies) return {MateVerdict::exact, plies};
    return {MateVerdict::none, 0};
}

}  // namespace

MateSearchResult test_exact_mate(Position& position, int plies, SearchContext& context) {
    return on_side(position.side_to_move, [&](auto us) {
        constexpr Side mover = decltype(us)::side;
        return position.castling_rights ? search_root<mover, true>(position, plies, context)
                                        : search_root<mover, false>(position, plies, context);
    });
}
