#pragma once

#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "tests/support/board.h"

// A plain mate finder to check the exact-mate test against: it walks the legal-move tree by the
// rules of chess, with its own notion of checkmate (in check and no legal move) and none of
// the search's cut-offs, check tests or filters. Slow, and only meant for small trees.
namespace brute_force {

inline bool is_mate(Position& p) {
    return king_attacked(p, p.side_to_move) && legal_moves(p).empty();
}

bool forces_mate_within(Position& p, int moves);

// After the attacker's move: mate now, or (with moves to spare) every reply still loses.
inline bool move_forces_mate_within(Position& p, Move m, int moves) {
    const UndoRecord undo = make_move(p, m);
    bool wins = is_mate(p);
    if (!wins && moves > 1) {
        const std::vector<Move> replies = legal_moves(p);
        wins = !replies.empty();
        for (Move reply : replies) {
            const UndoRecord reply_undo = make_move(p, reply);
            const bool lost = forces_mate_within(p, moves - 1);
            unmake_move(p, reply, reply_undo);
            if (!lost) {
                wins = false;
                break;
            }
        }
    }
    unmake_move(p, m, undo);
    return wins;
}

inline bool forces_mate_within(Position& p, int moves) {
    for (Move m : legal_moves(p))
        if (move_forces_mate_within(p, m, moves)) return true;
    return false;
}

// Every first move that forces mate within `moves`, in generation order.
inline std::vector<Move> keys_within(Position& p, int moves) {
    std::vector<Move> keys;
    for (Move m : legal_moves(p))
        if (move_forces_mate_within(p, m, moves)) keys.push_back(m);
    return keys;
}

}  // namespace brute_force
