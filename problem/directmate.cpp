#include "problem/directmate.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/attacks.h"
#include "core/check_squares.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/sides.h"
#include "core/tables.h"

namespace {

// Hash keys for the transposition table, made at compile time from a fixed seed so every run
// of the program probes the same slots.
struct HashKeys {
    std::uint64_t piece[13][64] = {};  // by piece code + 6 and square
    std::uint64_t ep[64] = {};
    std::uint64_t black_to_move = 0;
    std::uint64_t castling[16] = {};  // by rights; none is 0, so keys without rights are as before
};

constexpr std::uint64_t split_mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr HashKeys make_hash_keys() {
    HashKeys k;
    std::uint64_t state = 0x566f726e69736bull;
    for (auto& row : k.piece)
        for (auto& key : row) key = split_mix(state);
    for (auto& key : k.ep) key = split_mix(state);
    k.black_to_move = split_mix(state);
    for (int rights = 1; rights < 16; ++rights) k.castling[rights] = split_mix(state);
    return k;
}

constexpr HashKeys hash_keys = make_hash_keys();

// An en-passant square only tells positions apart when a pawn of the side to move can take
// there; leaving it out otherwise lets more transpositions meet.
inline std::uint64_t ep_key(const Position& p) {
    if (p.ep_square == no_square) return 0;
    const Bitboard takers = on_side(
        p.side_to_move, [&p](auto us) { return us.pawn_attackers(p.ep_square) & us.pawns(p); });
    return takers ? hash_keys.ep[p.ep_square] : 0;
}

std::uint64_t position_key(const Position& p) {
    std::uint64_t key = p.side_to_move == black ? hash_keys.black_to_move : 0;
    for (Bitboard b = p.occupied; b; b &= b - 1) {
        const int s = lowest_bit(b);
        key ^= hash_keys.piece[p.board[s] + 6][s];
    }
    return key ^ ep_key(p) ^ hash_keys.castling[p.castling_rights];
}

// Makes the move of us, the side to move, and returns the key of the position it leads to.
// castling false: the position has no rights, so no castling and no change of rights can come.
template <Side us, bool castling>
inline std::uint64_t play(Position& p, Move m, std::uint64_t key, UndoRecord& undo) {
    const int from = move_from(m), to = move_to(m);
    key ^= ep_key(p) ^ hash_keys.piece[p.board[from] + 6][from];
    undo = detail::make_move_for<us, castling>(p, m);
    key ^= hash_keys.piece[p.board[to] + 6][to] ^ hash_keys.black_to_move ^ ep_key(p);
    if (undo.captured) {
        const int taken_on = move_is_ep(m) ? to - Sides<us>::step : to;
        key ^= hash_keys.piece[undo.captured + 6][taken_on];
    }
    // Rights change with every castling and with some king and rook moves.
    if (castling && undo.prev_castling_rights != p.castling_rights) [[unlikely]] {
        key ^=
            hash_keys.castling[undo.prev_castling_rights] ^ hash_keys.castling[p.castling_rights];
        if (to - from == 2 || from - to == 2) {
            const int rook_from = castling_rook_from(from, to),
                      rook_to = castling_rook_to(from, to);
            key ^= hash_keys.piece[p.board[rook_to] + 6][rook_from] ^
                   hash_keys.piece[p.board[rook_to] + 6][rook_to];
        }
    }
    return key;
}

// What is known about one position for the attacker of the current solve: the fewest
// attacker moves known to force mate from it, and the most known not to.
struct TableEntry {
    std::uint64_t key;
    std::int8_t mates_within;      // unknown: no_mate_known
    std::int8_t holds_through;     // unknown: -1
    std::uint32_t written_by = 0;  // the solve that wrote it: an older one's entry reads as empty
};

constexpr std::int8_t no_mate_known = 127;
// The table starts at a quarter of its full size and grows by fours as solves fill it: a
// process started for one short problem then touches at most a quarter of the megabyte,
// whose faulting in cost such a run more than its search. What the table holds are facts, so its
// size changes how often a position is searched again, never an answer.
constexpr int first_table_bits = 14;
constexpr int table_bits = 16;
constexpr int max_moves = directmate_max_moves;
constexpr int max_plies = 2 * max_moves + 2;

struct Solver {
    // From calloc, whose fresh pages the system hands over zeroed: all zeros is an empty entry
    // (written by solve 0).
    struct Free {
        void operator()(TableEntry* entries) const { std::free(entries); }
    };
    std::unique_ptr<TableEntry[], Free> table;
    int bits = 0;
    std::size_t mask = 0;
    // Entries this table has taken since it was made, against which it grows.
    std::size_t filled = 0;
    // Numbers the solves, so that a new one empties the table by counting rather than by
    // writing its megabyte, which cost a solve of a mate in 1 most of its time.
    std::uint32_t solve_number = 0;
    // The move that last decided a node at each distance from the root: the attacker's
    // winning move, the defender's refutation. Neighbouring nodes tend to share them.
    Move attack_killer[max_plies];
    Move defence_killer[max_plies];

    void reset() {
        if (!table) make_table(first_table_bits);
        if (++solve_number == 0) {  // after 2^32 solves the numbers start again on an empty table
            std::fill(table.get(), table.get() + mask + 1, TableEntry{});
            solve_number = 1;
        }
        for (int i = 0; i < max_plies; ++i) attack_killer[i] = defence_killer[i] = no_move;
    }

    // A new empty table of 2^new_bits entries, taking over the current solve's entries.
    void make_table(int new_bits) {
        const std::size_t entries = std::size_t{1} << new_bits;
        std::unique_ptr<TableEntry[], Free> grown(
            static_cast<TableEntry*>(std::calloc(entries, sizeof(TableEntry))));
        if (!grown) throw std::bad_alloc();
        std::swap(table, grown);
        const std::size_t old_entries = grown ? mask + 1 : 0;
        bits = new_bits;
        mask = entries - 1;
        filled = 0;
        for (std::size_t i = 0; i < old_entries; ++i) {
            const TableEntry& e = grown[i];
            if (e.written_by != solve_number) continue;
            TableEntry& to = slot(e.key);
            if (to.written_by != solve_number) ++filled;
            to = e;
        }
    }

    TableEntry& slot(std::uint64_t key) { return table[key & mask]; }

    void store(std::uint64_t key, bool mates, int n) {
        TableEntry* e = &slot(key);
        if (e->key != key || e->written_by != solve_number) {
            // Half full: four times the room, until the full size.
            if (++filled > mask / 2 && bits < table_bits) {
                make_table(bits + 2);
                e = &slot(key);
                ++filled;
            }
            *e = {key, no_mate_known, -1, solve_number};
        }
        if (mates && n < e->mates_within) e->mates_within = static_cast<std::int8_t>(n);
        if (!mates && n > e->holds_through) e->holds_through = static_cast<std::int8_t>(n);
    }

    // 1 mates, 0 holds, -1 unknown.
    int probe(std::uint64_t key, int n) {
        const TableEntry& e = slot(key);
        if (e.key != key || e.written_by != solve_number) return -1;
        if (e.mates_within <= n) return 1;
        if (e.holds_through >= n) return 0;
        return -1;
    }

    bool mate_in_one(Position& p);
    // us is the side to move, a template argument so that make and unmake are inlined for it;
    // castling false for a position without rights, whose searches never look after them.
    template <Side us, bool castling>
    bool attack(Position& p, int n, std::uint64_t key, int ply);
    template <Side us, bool castling>
    bool defend(Position& p, int n, std::uint64_t key, int ply, AttackKind check);
};

// The last attacker move: only a move that checks and takes every flight can mate.
bool Solver::mate_in_one(Position& p) {
    return has_mating_move(p);
}

// The attacker to move forces mate within n moves.
template <Side us, bool castling>
bool Solver::attack(Position& p, int n, std::uint64_t key, int ply) {
    if (n == 1) return mate_in_one(p);
    if (const int known = probe(key, n); known >= 0) return known == 1;

    MoveList list(p, us);

    // Order: the last winning move at this distance, then moves that may check, then
    // captures, then the rest. Checks leave the defender the fewest replies.
    Move ordered[move_list_capacity];
    Move* out = ordered;
    const Move killer = attack_killer[ply];
    const CheckSquares c = check_squares(p);
    Move* rest = list.begin();
    for (Move* m = list.begin(); m != list.end(); ++m) {
        if (*m == killer)
            *out++ = *m;
        else
            *rest++ = *m;
    }
    const Bitboard enemy = Sides<us>::enemy(p);
    Move* quiet = list.begin();
    for (Move* m = list.begin(); m != rest; ++m) {
        if (may_give_check(p, c, *m))
            *out++ = *m;
        else
            *quiet++ = *m;
    }
    for (Move* m = list.begin(); m != quiet; ++m)
        if (square_bit[move_to(*m)] & enemy) *out++ = *m;
    for (Move* m = list.begin(); m != quiet; ++m)
        if (!(square_bit[move_to(*m)] & enemy)) *out++ = *m;

    // Only a move from a risk square (or en passant) can leave the own king attacked.
    const Bitboard risks =
        detail::king_attacked_for<us>(p) ? ~Bitboard{0} : legality_risk_squares(p, us);
    for (Move* m = ordered; m != out; ++m) {
        // Only a move the check squares name is asked whether it checks.
        const bool may_check = may_give_check(p, c, *m);
        UndoRecord undo;
        const std::uint64_t next = play<us, castling>(p, *m, key, undo);
        bool mates = false;
        if (!((risks & square_bit[move_from(*m)]) || move_is_ep(*m)) ||
            !detail::king_attacked_for<us>(p))
            mates = defend<Sides<us>::them, castling>(p, n - 1, next, ply + 1,
                                                      may_check ? move_gives_check(p, *m) : 0);
        detail::unmake_move_for<us, castling>(p, *m, undo);
        if (mates) {
            attack_killer[ply] = *m;
            store(key, true, n);
            return true;
        }
    }
    store(key, false, n);
    return false;
}

// The defender to move, in check or not, loses against every reply when the attacker then
// mates within n moves (n = 0: the defender must be mated already). Stalemate holds.
template <Side us, bool castling>
bool Solver::defend(Position& p, int n, std::uint64_t key, int ply, AttackKind check) {
    if (const int known = probe(key, n); known >= 0) return known == 1;
    bool any_legal = false;
    // Whether reply m holds (it is legal and the attacker then has no mate within n).
    auto holds = [&](Move m) {
        // A king step onto an attacked square is passed over unplayed; any other king step is
        // legal.
        const bool king_step = move_from(m) == king_square(p, us) &&
                               (king_attacks[move_from(m)] & square_bit[move_to(m)]);
        if (king_step && king_steps_into_attack(p, us, m)) return false;
        UndoRecord undo;
        // The attacker's mate in one is never looked up in the table: no key needed for it.
        std::uint64_t next = 0;
        if (n > 1)
            next = play<us, castling>(p, m, key, undo);
        else
            undo = detail::make_move_for<us, castling>(p, m);
        bool escapes = false;
        if (king_step || !detail::king_attacked_for<us>(p)) {
            any_legal = true;
            escapes = n == 0 || !attack<Sides<us>::them, castling>(p, n, next, ply + 1);
        }
        detail::unmake_move_for<us, castling>(p, m, undo);
        if (escapes) {
            defence_killer[ply] = m;
            store(key, false, n);
        }
        return escapes;
    };

    // The last refutation at this distance first, before the list is generated: it refutes
    // most of the time. Then captures (taking an attacker is the likeliest way out), then
    // the rest.
    const Move killer = is_generated_move(p, defence_killer[ply]) ? defence_killer[ply] : no_move;
    if (killer != no_move && holds(killer)) return false;
    const MoveList list(p, us);
    for (int phase = 1; phase < 3; ++phase) {
        for (const Move m : list) {
            if (m == killer || (phase == 1) != (p.board[move_to(m)] != 0)) continue;
            if (holds(m)) return false;
        }
    }
    // No legal reply: mate or stalemate, whatever n is.
    if (!any_legal) {
        store(key, check != 0, check != 0 ? 0 : max_moves);
        return check != 0;
    }
    store(key, true, n);
    return true;
}

thread_local Solver solver;

// Whether the side to move's move m forces mate within n moves, m counted (n - 1 left after
// it); the move is legal.
template <Side us, bool castling>
bool move_forces_mate(Position& position, Move m, std::uint64_t key, int n) {
    UndoRecord undo;
    const std::uint64_t next = play<us, castling>(position, m, key, undo);
    const bool mates = !detail::king_attacked_for<us>(position) &&
                       solver.defend<Sides<us>::them, castling>(position, n - 1, next, 1,
                                                                move_gives_check(position, m));
    detail::unmake_move_for<us, castling>(position, m, undo);
    return mates;
}

// The solver from a position of the caller's: without castling rights there, its searches
// make and unmake without castling.
bool attack_from(Position& position, int n, std::uint64_t key) {
    return on_side(position.side_to_move, [&](auto us) {
        constexpr Side mover = decltype(us)::side;
        return position.castling_rights ? solver.attack<mover, true>(position, n, key, 0)
                                        : solver.attack<mover, false>(position, n, key, 0);
    });
}

bool move_mates_from(Position& position, Move m, std::uint64_t key, int n) {
    return on_side(position.side_to_move, [&](auto us) {
        constexpr Side mover = decltype(us)::side;
        return position.castling_rights ? move_forces_mate<mover, true>(position, m, key, n)
                                        : move_forces_mate<mover, false>(position, m, key, n);
    });
}

}  // namespace

DirectmateResult solve_directmate(Position& position, int n) {
    assert(n <= max_moves);
    DirectmateResult result;
    if (n < 1) return result;
    solver.reset();
    const std::uint64_t key = position_key(position);
    // Shortest first: each pass leaves its proofs in the table for the next.
    for (int m = 1; m <= n && result.shortest == 0; ++m)
        if (attack_from(position, m, key)) result.shortest = m;
    if (result.shortest == 0) return result;

    for (const Move m : MoveList(position, position.side_to_move))
        if (move_mates_from(position, m, key, n)) result.keys.push_back(m);
    return result;
}

bool mates_within(Position& position, int n) {
    assert(n <= max_moves);
    if (n < 1) return false;
    // The last move needs no table.
    if (n == 1) return solver.mate_in_one(position);
    solver.reset();
    return attack_from(position, n, position_key(position));
}

bool mates_within_reusing(Position& position, int n) {
    assert(n <= max_moves);
    if (n < 1) return false;
    if (n == 1) return solver.mate_in_one(position);
    if (!solver.table) solver.reset();
    return attack_from(position, n, position_key(position));
}

bool move_mates_within(Position& position, Move move, int n) {
    assert(n <= max_moves);
    if (n < 1) return false;
    if (!solver.table) solver.reset();
    return move_mates_from(position, move, position_key(position), n);
}
