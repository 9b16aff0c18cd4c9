#pragma once

#include <cstdint>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"

// How perft finds the leaves: bulk counts the last ply from the legal moves without playing
// them where pins and checks decide; make_every_leaf makes and unmakes each leaf (pseudo-legal
// generation, make_move, the king_attacked test, unmake_move), to check make and unmake.
enum class LeafCount { bulk, make_every_leaf };

// Leaf count of the legal-move tree of the given depth.
std::uint64_t perft(Position& position, int depth, LeafCount leaves = LeafCount::bulk);

// Perft split by root move: for each legal move of the side to move, in generation order,
// calls each(move, leaves) with the leaf count of depth - 1 plies below it (depth at least 1),
// and stops early when each returns false. Returns the sum of the counts it handed on.
template <class Each>
std::uint64_t divide(Position& position, int depth, Each&& each,
                     LeafCount leaf_count = LeafCount::bulk) {
    const Side mover = position.side_to_move;
    std::uint64_t total = 0;
    for (const Move m : MoveList(position, mover)) {
        const UndoRecord undo = make_move(position, m);
        bool go_on = true;
        if (!king_attacked(position, mover)) {
            const std::uint64_t leaves = perft(position, depth - 1, leaf_count);
            total += leaves;
            go_on = each(m, leaves);
        }
        unmake_move(position, m, undo);
        if (!go_on) break;
    }
    return total;
}
