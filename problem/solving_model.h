#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/system_notation.h"
#include "problem/solution_lines.h"

// A problem as the person solving it plays it: the side to move in the start position (the
// solver; White in every generated problem) has depth moves to mate in, and the other side (the
// defender) answers each of the solver's moves. Every answer is worked out exactly by the
// directmate solver; nothing is estimated. A move is right when it still forces mate within the
// solver's moves left, itself counted: any such move, not only a stored key.

// What the model says about one move of the solver.
struct MoveVerdict {
    enum Reason {
        right,      // forces mate in the moves left; reply is the defence the defender plays
        solved,     // right and mates at once: the problem is solved; reply is no_move
        refutes,    // wrong: reply is the defender's only move that escapes mate in time (at
                    // the last move: the only legal reply)
        no_mate,    // wrong: reply is one of several escapes; after it no mate in mates_left
        not_mate,   // wrong: the solver's last move, no mate, more than one reply; reply is one
        stalemate,  // wrong: the move stalemates the defender; reply is no_move
        illegal,    // not a legal move of the solver here; reply is no_move
    };
    Reason reason = illegal;
    Move reply = no_move;
    // After the move and reply: the solver's moves left (right) or the mate that is missing
    // (no_mate: "no mate in <mates_left> after this"); 0 otherwise.
    int mates_left = 0;

    bool is_right() const { return reason == right || reason == solved; }
};

// The verdict on move, with no SolvingModel kept: position has the solver to move with
// moves_left moves (1 or more) to mate in; it is unchanged on return.
//  - right: the defence is the reply that holds out longest (the quickest mate after it is the
//    slowest); among those, the one that leaves the solver the fewest right moves; then the first
//    in generation order.
//  - refutes, no_mate, not_mate: the first escaping reply in generation order (for a try at the
//    first move this is the refutation lone_refutation_tries names).
MoveVerdict judge_move(Position& position, Move move, int moves_left);

// Every legal move of the solver that forces mate within moves_left, in generation order.
std::vector<Move> right_moves(Position& position, int moves_left);

// The move a hint points at: among the right moves, the first in generation order of those that
// mate quickest (the one the solution lines continue with); no_move when there is none.
Move hint_move(Position& position, int moves_left);

// One position the person solving can reach with the solver to move, and the verdict on each of
// the solver's legal moves there.
struct ReachedPosition {
    Position position;
    int moves_left = 0;
    struct Answer {
        Move move = no_move;
        MoveVerdict verdict;
        // Index in the reach list of the position after move and its reply (right moves that do
        // not mate); -1 otherwise: the problem is solved, or a wrong move is taken back.
        int next = -1;
    };
    std::vector<Answer> answers;  // every legal move, in generation order
};

// Every position reachable from start by playing right moves and the model's defences, each
// once (a transposition with the same moves left is one entry): start is entry 0, then in the
// order they are first reached, breadth first. After a wrong move the refutation is shown and
// the move taken back, so it leads to no entry.
std::vector<ReachedPosition> reachable_positions(const Position& start, int depth);

// One problem being solved: the moves played so far and the answers to the next one.
class SolvingModel {
  public:
    SolvingModel(const Position& start, int depth);

    const Position& start() const { return start_; }
    int depth() const { return depth_; }
    // The board now: the solver to move, unless solved.
    const Position& position() const { return position_; }
    // The solver's moves and the defences, alternately, from start.
    const std::vector<Move>& played() const { return played_; }
    int moves_left() const { return depth_ - static_cast<int>(played_.size() + 1) / 2; }
    bool solved() const { return solved_; }

    // What move would get, the model unchanged; once solved, every move is illegal.
    MoveVerdict judge(Move move) const;
    // Judges move; a right one is played with its defence (or ends the problem, solved); a
    // wrong one changes nothing: the caller shows the refutation and takes it back.
    MoveVerdict play(Move move);
    // Takes back the solver's last move and the defence after it; false when nothing is played.
    bool take_back();
    // Back to the start.
    void start_again();

    // The square of the piece the hint names; no_square when there is no right move (solved, or
    // no mate from the start).
    Square hint() const;
    // The whole solution from the start, as solution_lines gives it.
    Solution solution() const;

  private:
    Position start_;
    int depth_;
    Position position_;
    std::vector<Move> played_;
    bool solved_ = false;
};

// "refutes it", "stalemate", "no mate in 2 after this", "it does not mate": the reason a wrong
// move fails, as the person solving reads it; empty for right and illegal moves.
std::string wrong_move_reason(const MoveVerdict& verdict);
