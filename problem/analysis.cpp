#include "problem/analysis.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/flights.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/sides.h"
#include "core/tables.h"
#include "notation/system_notation.h"
#include "problem/depths.h"
#include "problem/directmate.h"
#include "problem/solution_lines.h"

Position passed_position(const Position& p) {
    Position q = p;
    q.side_to_move = 1 - p.side_to_move;
    q.ep_square = no_square;
    return q;
}

namespace {

// The order of theme_names, so a bit set can stand for a set of themes.
enum Theme {
    mate_in_1,
    mate_in_2,
    mate_in_3,
    mate_in_4,
    mate_in_5,
    quiet_move,
    check,
    capture,
    promotion,
    under_promotion,
    en_passant,
    sacrifice,
    flight_giving,
    flight_taking,
    threat,
    zugzwang,
    double_check,
    discovered_check,
    smothered_mate,
    back_rank_mate,
    pure_mate,
    model_mate,
    ideal_mate,
    unique_key,
    dual,
    set_play_theme,
    complete_block,
    changed_mate,
    added_mate,
    missing_mate,
    economical,
    miniature,
    meredith,
    theme_count,
};
static_assert(theme_count <= 64, "a theme set is a 64-bit set");

// The themes of one mate, which the solution forms mark each mate with.
constexpr ThemeBits mate_theme_set =
    ((ThemeBits{1} << (ideal_mate + 1)) - 1) & ~((ThemeBits{1} << double_check) - 1);

// One mateInN theme for each depth.
static_assert(mate_in_5 - mate_in_1 + 1 == deepest_depth);

// Whether the slider on s pins one of the other side's men against its king on k.
bool pins_a_man(const Position& p, Square s, int kind, Square k, Bitboard defenders) {
    const bool straight = rook_rays[k] & square_bit[s];
    const bool diagonal = bishop_rays[k] & square_bit[s];
    if (!((straight && (kind == rook || kind == queen)) ||
          (diagonal && (kind == bishop || kind == queen))))
        return false;
    const Bitboard in_between = between[s][k] & p.occupied;
    return std::popcount(in_between) == 1 && (in_between & defenders);
}

// The mate themes of p, in which the side to move has just been mated by the move.
ThemeBits mate_themes(const Position& p, Move move) {
    const Side loser = p.side_to_move, winner = 1 - loser;
    const Men own = men_of(p, loser);
    const Men theirs = men_of(p, winner);
    const int k = own.king;
    // Without the king, so that a line through it reaches the squares behind, which the king
    // cannot step to either.
    const Bitboard open = p.occupied & square_clear[k];
    ThemeBits themes = 0;

    const Bitboard checkers = attackers_to(p, k, p.occupied) & theirs.all;
    if (std::popcount(checkers) >= 2) themes |= ThemeBits{1} << double_check;
    // A castling moves its rook as well, which checks from the square the king crossed.
    const int from = move_from(move), to = move_to(move);
    const bool castled = std::abs(p.board[to]) == king && (to - from == 2 || from - to == 2);
    const Bitboard movers = square_bit[to] | (castled ? square_bit[castling_rook_to(from, to)] : 0);
    if (checkers & ~movers) themes |= ThemeBits{1} << discovered_check;

    const Bitboard field = king_attacks[k];
    const Bitboard blocked = field & own.all;
    if (blocked == field) themes |= ThemeBits{1} << smothered_mate;

    const int back_row = loser == black ? 0 : 7;
    const int second_row = loser == black ? 1 : 6;
    if (square_row(k) == back_row) {
        const Bitboard in_front = field & rank_mask[second_row];
        bool trapped = (in_front & own.all) == in_front;
        for (Bitboard b = in_front; trapped && b; b &= b - 1)
            trapped = (attackers_to(p, lowest_bit(b), open) & theirs.all) == 0;
        if (trapped && (checkers & rank_mask[back_row])) themes |= ThemeBits{1} << back_rank_mate;
    }

    // Pure: the king's square checked once, and every square around it either blocked by one
    // of its own men that no enemy also guards, or guarded by exactly one enemy man.
    bool pure = std::popcount(checkers) == 1;
    Bitboard takers_part = checkers;
    for (Bitboard b = field; b; b &= b - 1) {
        const int s = lowest_bit(b);
        const Bitboard guards = attackers_to(p, s, open) & theirs.all;
        takers_part |= guards;
        if (blocked & square_bit[s])
            pure = pure && guards == 0;
        else
            pure = pure && std::popcount(guards) == 1;
    }
    if (!pure) return themes;
    themes |= ThemeBits{1} << pure_mate;

    // Model: pure, and every man of the mating side but its king and pawns guards a square of
    // the king's field, gives check or pins a defender.
    const Bitboard officers = theirs.rooks | theirs.knights | theirs.bishops | theirs.queens;
    bool model = true;
    for (Bitboard b = officers & ~takers_part; model && b; b &= b - 1) {
        const int s = lowest_bit(b);
        const int kind = p.board[s] < 0 ? -p.board[s] : p.board[s];
        model = pins_a_man(p, s, kind, k, own.all);
    }
    if (!model) return themes;
    themes |= ThemeBits{1} << model_mate;

    // Ideal: model, with the king and pawns of the mating side taking part too, and every other
    // man of the mated side standing next to its king or pinned to it.
    bool ideal = true;
    for (Bitboard b = theirs.all & ~takers_part; ideal && b; b &= b - 1) {
        const int s = lowest_bit(b);
        const int kind = p.board[s] < 0 ? -p.board[s] : p.board[s];
        ideal = pins_a_man(p, s, kind, k, own.all);
    }
    for (Bitboard b = own.all & ~square_bit[k] & ~field; ideal && b; b &= b - 1) {
        const int s = lowest_bit(b);
        bool pinned = false;
        for (Bitboard w = theirs.all; !pinned && w; w &= w - 1) {
            const int pinner = lowest_bit(w);
            const int kind = p.board[pinner] < 0 ? -p.board[pinner] : p.board[pinner];
            pinned = pins_a_man(p, pinner, kind, k, square_bit[s]);
        }
        ideal = pinned;
    }
    if (ideal) themes |= ThemeBits{1} << ideal_mate;
    return themes;
}

// The squares next to the king of attacker's opponent that it could step to if it were to
// move now: free of its own men and of the attacker's king, and attacked by no man of the
// attacker. A castling takes the king two files away, to no square next to it. Worked out from
// the attacks, not by playing the king's moves: before the key, with the side to move in
// check, the other side to move is no position.
Bitboard flights(const Position& p, Side attacker) {
    const Bitboard squares = attacker == white ? king_flights<white>(p) : king_flights<black>(p);
    return squares & square_clear[king_square(p, attacker)];
}

// Whether at least two of the side to move's moves force mate within moves.
bool two_mates(Position& p, int moves) {
    int found = 0;
    for (const Move m : MoveList(p))
        if (move_mates_within(p, m, moves) && ++found == 2) return true;
    return false;
}

// Walks the solution under the attacker's move node, which has moves moves of the
// stipulation left (itself counted): the themes of every mate, and dual when some defence
// leaves two continuations that mate in the time left.
void solution_themes(Position& p, const SolutionMove& node, int moves, ThemeBits& themes) {
    const UndoRecord undo = make_move(p, node.move);
    if (node.next.empty()) themes |= mate_themes(p, node.move);
    for (const SolutionMove& reply : node.next) {
        const UndoRecord reply_undo = make_move(p, reply.move);
        if (!(themes & (ThemeBits{1} << dual)) && two_mates(p, moves - 1))
            themes |= ThemeBits{1} << dual;
        for (const SolutionMove& continuation : reply.next)
            solution_themes(p, continuation, moves - 1, themes);
        unmake_move(p, reply.move, reply_undo);
    }
    unmake_move(p, node.move, undo);
}

// The themes of the key itself: its kind of move, what it leaves the defender and the king's
// squares it gives or takes.
ThemeBits key_themes(Position& p, Move key) {
    ThemeBits themes = 0;
    const int to = move_to(key);
    const bool captures = move_is_ep(key) || p.board[to] != 0;
    const int promoted = move_promotion(key);
    if (captures) themes |= ThemeBits{1} << capture;
    if (promoted) themes |= ThemeBits{1} << promotion;
    if (promoted && promoted != 1) themes |= ThemeBits{1} << under_promotion;
    if (move_is_ep(key)) themes |= ThemeBits{1} << en_passant;

    const Side attacker = p.side_to_move;
    const Bitboard flights_before = flights(p, attacker);
    const UndoRecord undo = make_move(p, key);
    if (king_attacked(p, p.side_to_move) != 0)
        themes |= ThemeBits{1} << check;
    else if (!captures)
        themes |= ThemeBits{1} << quiet_move;
    // An en-passant reply can only take the pawn whose double step the key was, and it lands
    // behind that pawn, not on its square.
    for (const Move reply : MoveList(p))
        if (move_to(reply) == to || move_is_ep(reply)) themes |= ThemeBits{1} << sacrifice;
    const Bitboard flights_after = flights(p, attacker);
    unmake_move(p, key, undo);
    if (flights_after & ~flights_before) themes |= ThemeBits{1} << flight_giving;
    if (flights_before & ~flights_after) themes |= ThemeBits{1} << flight_taking;
    return themes;
}

}  // namespace

std::vector<Try> find_tries(Position& position, int n, int max_refutations) {
    std::vector<Try> tries;
    // Replies that escaped after earlier first moves are tried first: one reply often escapes
    // after many of them, and one escape too many settles a move. Only the speed depends on it.
    Move recent[2] = {no_move, no_move};
    for (const Move m : MoveList(position)) {
        const UndoRecord undo = make_move(position, m);
        MoveList replies(position);
        if (replies.size() == 0) {
            // Refuted by the stalemate alone: were Black to pass, White would mate in time.
            if (n > 1 && king_attacked(position, position.side_to_move) == 0) {
                Position pass = passed_position(position);
                if (mates_within_reusing(pass, n - 1)) tries.push_back(Try{m, no_move, {}, true});
            }
            unmake_move(position, m, undo);
            continue;
        }
        std::stable_partition(replies.begin(), replies.end(),
                              [&](Move r) { return r == recent[0] || r == recent[1]; });
        Try t{m, no_move, {}, false};
        int escapes = 0;
        for (const Move reply : replies) {
            const UndoRecord reply_undo = make_move(position, reply);
            const bool mated = n > 1 && mates_within_reusing(position, n - 1);
            unmake_move(position, reply, reply_undo);
            if (mated) continue;
            t.refutations.push_back(reply);
            if (reply != recent[0]) recent[1] = recent[0], recent[0] = reply;
            if (++escapes > max_refutations) break;
        }
        // No escape at all is a key; too many is no try.
        const bool is_try = escapes > 0 && escapes <= max_refutations;
        if (is_try && escapes > 1) {
            // The refutations in generation order, whatever order they were found in.
            std::vector<Move> ordered;
            for (const Move reply : MoveList(position))
                if (std::find(t.refutations.begin(), t.refutations.end(), reply) !=
                    t.refutations.end())
                    ordered.push_back(reply);
            t.refutations = ordered;
        }
        unmake_move(position, m, undo);
        if (!is_try) continue;
        t.refutation = t.refutations.front();
        tries.push_back(std::move(t));
    }
    return tries;
}

std::vector<Try> lone_refutation_tries(Position& position, int n) {
    std::vector<Try> tries;
    for (Try& t : find_tries(position, n, 1))
        if (!t.stalemate) tries.push_back(std::move(t));
    return tries;
}

KeyThreat key_threat(Position& position, Move key, int n) {
    KeyThreat result;
    const UndoRecord undo = make_move(position, key);
    if (king_attacked(position, position.side_to_move) == 0) {
        Position pass = passed_position(position);
        result.kind = KeyThreat::zugzwang;
        for (int m = 1; m < n && result.kind == KeyThreat::zugzwang; ++m) {
            if (!mates_within_reusing(pass, m)) continue;
            result.kind = KeyThreat::threat;
            result.moves = m;
            for (const Move first : MoveList(pass))
                if (move_mates_within(pass, first, m)) result.mates.push_back(first);
        }
    }
    unmake_move(position, key, undo);
    return result;
}

const std::vector<std::string>& theme_names() {
    static const std::vector<std::string> names = {
        "mateIn1",    "mateIn2",       "mateIn3",         "mateIn4",       "mateIn5",
        "quietMove",  "check",         "capture",         "promotion",     "underPromotion",
        "enPassant",  "sacrifice",     "flightGiving",    "flightTaking",  "threat",
        "zugzwang",   "doubleCheck",   "discoveredCheck", "smotheredMate", "backRankMate",
        "pureMate",   "modelMate",     "idealMate",       "uniqueKey",     "dual",
        "setPlay",    "completeBlock", "changedMate",     "addedMate",     "missingMate",
        "economical", "miniature",     "meredith",
    };
    return names;
}

namespace {

// The themes that the key alone decides: length, kind of key, threat or zugzwang, unique key;
// and the classes, which the men on the board decide.
constexpr ThemeBits key_decided = ((ThemeBits{1} << double_check) - 1) |
                                  ThemeBits{1} << unique_key | ThemeBits{1} << miniature |
                                  ThemeBits{1} << meredith;

ThemeBits first_key_themes(Position& p, Move key, int shortest, std::size_t keys,
                           const KeyThreat& t) {
    ThemeBits themes = ThemeBits{1} << (mate_in_1 + shortest - 1);
    const int men = std::popcount(p.occupied);
    if (men <= 7) themes |= ThemeBits{1} << miniature;
    if (men >= 8 && men <= 12) themes |= ThemeBits{1} << meredith;
    themes |= key_themes(p, key);
    if (t.kind == KeyThreat::threat) themes |= ThemeBits{1} << threat;
    if (t.kind == KeyThreat::zugzwang) themes |= ThemeBits{1} << zugzwang;
    if (keys == 1) themes |= ThemeBits{1} << unique_key;
    return themes;
}

ThemeBits theme_set(const std::vector<std::string>& names) {
    ThemeBits set = 0;
    for (const std::string& name : names)
        for (std::size_t t = 0; t < theme_names().size(); ++t)
            if (theme_names()[t] == name) set |= ThemeBits{1} << t;
    return set;
}

// The White moves, in generation order, that force mate in the fewest moves within moves
// (White to move in p), and that fewest in length; none when there is no such mate.
std::vector<Move> quickest_mates(Position& p, int moves, int& length) {
    std::vector<Move> found;
    const MoveList list(p);
    for (length = 1; length <= moves; ++length) {
        for (const Move m : list)
            if (move_mates_within(p, m, length)) found.push_back(m);
        if (!found.empty()) break;
    }
    return found;
}

// The themes of the set play set (of p, White to move) against the solution under key, a
// mate in at most n.
ThemeBits set_play_themes(Position& p, const std::vector<SetMove>& set, const SolutionMove& key,
                          const KeyThreat& threat, int n) {
    ThemeBits themes = 0;
    bool every = !set.empty();
    for (const SetMove& b : set) {
        if (!b.mated)
            every = false;
        else
            themes |= ThemeBits{1} << set_play_theme;
    }
    if (every) themes |= ThemeBits{1} << complete_block;
    if (!(themes & (ThemeBits{1} << set_play_theme)) && key.next.empty()) return themes;

    auto set_reply = [&](Move m) -> const SetMove* {
        for (const SetMove& b : set)
            if (b.move == m) return &b;
        return nullptr;
    };
    // A defence that the set play leaves without a mate, and that has one after the key.
    for (const SolutionMove& d : key.next) {
        const SetMove* b = set_reply(d.move);
        if (b && !b->mated && !d.next.empty()) themes |= ThemeBits{1} << added_mate;
    }
    constexpr ThemeBits both = ThemeBits{1} << changed_mate | ThemeBits{1} << missing_mate;
    for (const SetMove& b : set) {
        if (!b.mated || (themes & both) == both) continue;
        const SetMateAfterKey after = set_mate_after_key(p, b.move, key, threat, n);
        if (after == SetMateAfterKey::missing) themes |= ThemeBits{1} << missing_mate;
        if (after == SetMateAfterKey::changed) themes |= ThemeBits{1} << changed_mate;
    }
    return themes;
}

}  // namespace

SetMateAfterKey set_mate_after_key(Position& p, Move set_move, const SolutionMove& key,
                                   const KeyThreat& threat, int n) {
    const SolutionMove* d = nullptr;
    for (const SolutionMove& defence : key.next)
        if (defence.move == set_move) d = &defence;
    if (!d || d->next.empty()) return SetMateAfterKey::missing;
    int before_length = 0, after_length = 0;
    Position pass = passed_position(p);
    const UndoRecord set_undo = make_move(pass, set_move);
    const std::vector<Move> before = quickest_mates(pass, n - 1, before_length);
    unmake_move(pass, set_move, set_undo);
    const UndoRecord key_undo = make_move(p, key.move);
    const UndoRecord undo = make_move(p, set_move);
    const std::vector<Move> after = quickest_mates(p, n - 1, after_length);
    unmake_move(p, set_move, undo);
    unmake_move(p, key.move, key_undo);
    // The same mate: the same man to the same square, the key's man followed to its new
    // square (1. Ra6 keeps 1... Bc7 2. Rxa7#).
    for (const Move m : before) {
        const int from = move_from(m) == move_from(key.move) ? move_to(key.move) : move_from(m);
        for (const Move a : after)
            if (move_from(a) == from && move_to(a) == move_to(m) &&
                move_promotion(a) == move_promotion(m))
                return SetMateAfterKey::kept;
    }
    // Met only by the threat, the set mate is gone rather than changed.
    bool threat_only = threat.kind == KeyThreat::threat && after_length == threat.moves;
    for (const Move a : after)
        threat_only = threat_only &&
                      std::find(threat.mates.begin(), threat.mates.end(), a) != threat.mates.end();
    return threat_only ? SetMateAfterKey::missing : SetMateAfterKey::changed;
}

bool is_economical(Position& position, int n) {
    const Side side = position.side_to_move;
    const Men ours = men_of(position, side);
    for (Bitboard b = ours.all & square_clear[ours.king]; b; b &= b - 1) {
        const int s = lowest_bit(b);
        Position without = position;
        without.board[s] = 0;
        without = rebuilt_position(without);
        without.castling_rights = position.castling_rights;
        // A rook taken off takes its castling right along.
        for (const int right :
             {white_king_side, white_queen_side, black_king_side, black_queen_side}) {
            Position one = without;
            one.castling_rights &= right;
            if (!castling_rights_consistent(one)) without.castling_rights &= ~right;
        }
        if (king_attacked(without, 1 - side) != 0) continue;
        if (mates_within_reusing(without, n)) return false;
    }
    return true;
}

ProblemAnalysis analyse_problem(Position& position, int n, bool with_tries,
                                const KnownSolution& known, int max_refutations) {
    ProblemAnalysis a;
    if (known.shortest != 0) {
        a.shortest = known.shortest;
        a.keys = known.keys;
    } else {
        const DirectmateResult solved = solve_directmate(position, n);
        a.shortest = solved.shortest;
        a.keys = solved.keys;
    }
    if (a.shortest == 0 || a.keys.empty()) return ProblemAnalysis{};
    const Move key = a.keys.front();
    a.threat = known.threat ? *known.threat : key_threat(position, key, n);
    ThemeBits themes = first_key_themes(position, key, a.shortest, a.keys.size(), a.threat);
    a.solution.start = position;
    a.solution.depth = n;
    for (Move k : a.keys) a.solution.keys.push_back(expand_solution(position, k, n));
    solution_themes(position, a.solution.keys.front(), n, themes);
    a.set_moves = set_moves(position, n);
    themes |= set_play_themes(position, a.set_moves, a.solution.keys.front(), a.threat, n);
    if (is_economical(position, n)) themes |= ThemeBits{1} << economical;
    for (std::size_t t = 0; t < theme_names().size(); ++t)
        if (themes & (ThemeBits{1} << t)) a.themes.push_back(theme_names()[t]);

    if (with_tries) a.tries = find_tries(position, n, max_refutations);
    return a;
}

std::string themes_text(const ProblemAnalysis& analysis) {
    std::string text;
    for (const std::string& t : analysis.themes) {
        if (!text.empty()) text += ' ';
        text += t;
    }
    return text;
}

std::string try_text(Position& position, const Try& t, MoveWriter write) {
    std::string text = write(t.move, position) + "? ";
    if (t.stalemate) return text + "stalemate";
    const UndoRecord undo = make_move(position, t.move);
    for (std::size_t i = 0; i < t.refutations.size(); ++i)
        text += (i ? ", " : "") + write(t.refutations[i], position) + "!";
    unmake_move(position, t.move, undo);
    return text;
}

std::string mate_themes_text(Position& position, Move mate) {
    const UndoRecord undo = make_move(position, mate);
    const ThemeBits themes = mate_themes(position, mate) & mate_theme_set;
    unmake_move(position, mate, undo);
    std::string text;
    for (std::size_t t = 0; t < theme_names().size(); ++t)
        if (themes & (ThemeBits{1} << t)) text += (text.empty() ? "" : " ") + theme_names()[t];
    return text;
}

std::string moves_text(Position& position, const std::vector<Move>& moves, MoveWriter write) {
    std::string text;
    for (Move m : moves) {
        if (!text.empty()) text += ' ';
        text += write(m, position);
    }
    return text;
}

std::string threat_text(Position& position, const ProblemAnalysis& analysis, MoveWriter write) {
    if (analysis.threat.kind != KeyThreat::threat) return {};
    const UndoRecord undo = make_move(position, analysis.keys.front());
    Position pass = passed_position(position);
    unmake_move(position, analysis.keys.front(), undo);
    return moves_text(pass, analysis.threat.mates, write);
}

std::string epd_operations(Position& position, const ProblemAnalysis& analysis, MoveWriter write) {
    std::string text = " c1 \"" + themes_text(analysis) + "\";";
    if (analysis.threat.kind == KeyThreat::threat)
        text += " c2 \"threat " + threat_text(position, analysis, write) + "\";";
    return text;
}

ThemeFilter theme_filter(const std::vector<std::string>& all_of,
                         const std::vector<std::string>& none_of) {
    return {theme_set(all_of), theme_set(none_of)};
}

std::optional<ProblemAnalysis> analysis_with_themes(Position& position,
                                                    const std::string& key_moves, int depth,
                                                    const ThemeFilter& filter) {
    const ThemeBits wanted = filter.wanted, refused = filter.refused;
    // Most candidates fail on what the first key alone decides; the search has named the
    // keys already (a mate in exactly depth: shortest is depth), so those themes cost
    // little, and only the rest get the whole analysis.
    KnownSolution known{depth, moves_by_text(position, key_moves), std::nullopt};
    if (known.keys.empty()) return std::nullopt;
    if ((wanted | refused) & key_decided) {
        known.threat = key_threat(position, known.keys.front(), depth);
        const ThemeBits decided =
            first_key_themes(position, known.keys.front(), depth, known.keys.size(), *known.threat);
        if ((wanted & key_decided & ~decided) || (refused & decided)) return std::nullopt;
    }
    ProblemAnalysis a = analyse_problem(position, depth, false, known);
    const ThemeBits themes = theme_set(a.themes);
    if ((wanted & ~themes) || (refused & themes)) return std::nullopt;
    return a;
}

bool first_key_may_have_themes(Position& position, int depth, const ThemeFilter& filter) {
    // Which keys there are is left to the search: uniqueKey is not judged here.
    const ThemeBits judged = key_decided & ~(ThemeBits{1} << unique_key);
    const ThemeBits wanted = filter.wanted & judged, refused = filter.refused & judged;
    if (!(wanted | refused)) return true;
    // An accepted problem mates in exactly depth, with the same keys under both rules, so
    // its first key is the first move that forces mate within depth.
    // Most candidates have no mate at all, which the ordered search settles fastest.
    if (!mates_within_reusing(position, depth)) return false;
    if (depth > 1 && mates_within_reusing(position, depth - 1)) return false;
    for (const Move m : MoveList(position)) {
        if (!move_mates_within(position, m, depth)) continue;
        const ThemeBits known =
            first_key_themes(position, m, depth, 0, key_threat(position, m, depth));
        return !(wanted & ~known) && !(refused & known);
    }
    return false;
}
