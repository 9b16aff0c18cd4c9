#pragma once

#include <vector>

#include "core/position.h"

// The problem composers' directmate: the side to move mates in at most n moves against every
// defence. Short variations are allowed (a defence that allows a quicker mate spoils nothing).
struct DirectmateResult {
    int shortest = 0;        // moves of the shortest forced mate, 0 when none within n
    std::vector<Move> keys;  // every first move that forces mate within n, in generation order
};

// The longest mate either function below looks for.
constexpr int directmate_max_moves = 16;

// Its own exhaustive search on the core, apart from the generator's acceptance rule, for
// 1 <= n <= directmate_max_moves. The position is unchanged on return. Keeps a transposition
// table per thread, allocated on the first call and cleared by every call.
DirectmateResult solve_directmate(Position& position, int n);

// Whether the side to move forces mate within n moves (1 <= n <= directmate_max_moves).
// Stalemate is no mate. The position is unchanged on return.
bool mates_within(Position& position, int n);

// For many questions about one problem in a row (tries, threats, solution lines): the same
// answer as mates_within, but the table is not cleared, so what earlier calls on this thread
// proved since the last clear (by solve_directmate or mates_within) is used again. Exact all
// the same: every entry holds a fact about its own position, whatever asked for it.
bool mates_within_reusing(Position& position, int n);

// Whether the side to move's legal move forces mate within n moves, the move itself counted:
// it mates, or (n > 1) the other side has a legal reply and every one of them still loses
// within n - 1. Reuses the table like mates_within_reusing. The position is unchanged on
// return.
bool move_mates_within(Position& position, Move move, int n);
