#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/system_notation.h"

// One move of a solution and what follows it. After a White move that does not mate: every
// legal reply of Black, in generation order. After a Black move: White's continuation, the
// first White move in generation order among those that force the quickest mate. Empty after
// the mate.
struct SolutionMove {
    Move move = no_move;
    std::vector<SolutionMove> next;
};

struct Solution {
    Position start;  // the mating side to move: White in every generated problem
    int depth = 0;
    // Every White first move that forces mate within depth moves, in generation order.
    std::vector<SolutionMove> keys;
};

// The solution as people read it, for a position that the exact-mate test accepts as a mate in
// exactly depth (up to deepest_depth): then the keys are the search's key moves, in the same
// order, and every line runs to mate in exactly depth moves. For other positions the tree
// still shows every forced mate within depth, or no key at all. Decides nothing about
// acceptance. The position is unchanged on return.
Solution solution_lines(Position& position, int depth);

// The tree under one White move of position known to force mate within moves moves, as
// solution_lines builds it for each key.
SolutionMove expand_solution(Position& position, Move white_move, int moves);

// The set play of position (the mating side to move, not in check): the node of a pass,
// no_move, whose next are every legal move of the other side as if it were to move (no en-passant
// capture open), each followed, as in the solution, by the quickest mate within depth - 1 moves
// when there is one. No moves at all with depth 1 or the mating side in check. The position is
// unchanged on return.
SolutionMove set_play(Position& position, int depth);

// The set play in short: the same moves of the other side, each with whether a set mate
// follows, without the lines.
struct SetMove {
    Move move = no_move;
    bool mated = false;
};
std::vector<SetMove> set_moves(Position& position, int depth);

// The same for a board text; false with error set when the text is no position.
bool solution_lines(const std::string& board_text, int depth, Solution& solution,
                    std::string& error);

// The tree as text, one move a line in the system's notation (write_system_move) or the one given,
// each ply indented two blanks deeper than the move it answers: "1. Qd1", "  1... Kb8",
// "    2. Qd8#". When Black is to move in start, its key reads "1... Ra3" and White's reply
// "2. bxa3".
std::string write_solution_lines(const Solution& solution, MoveWriter write = write_system_move);

// The written solutions (the full and short forms, the workbook's) show every defence of the
// first two Black moves; from the third on, a mate in 4 or 5 would run to thousands of lines,
// so each White move there is followed by one defence only: the one that holds out longest
// (White needs the most moves after it), the first in generation order among those. ply counts
// from the key's, 0; Black's third move is ply 5, which a mate in 1 to 3 never reaches.
constexpr int first_cut_defence_ply = 5;

// The plies from the move of node to the end of the longest line below it: 0 for a mate.
int plies_below(const SolutionMove& node);

// The replies of white_move (played at ply) that a written solution shows, in order: all of
// them before first_cut_defence_ply, else the one that holds out longest.
std::vector<const SolutionMove*> written_replies(const SolutionMove& white_move, int ply);
