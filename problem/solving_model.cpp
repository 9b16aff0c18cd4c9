#include "problem/solving_model.h"

#include <deque>
#include <map>
#include <utility>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "problem/directmate.h"

namespace {

// The quickest mate the solver, to move, forces within moves; 0 when none.
int quickest_mate(Position& p, int moves) {
    for (int m = 1; m <= moves; ++m)
        if (mates_within_reusing(p, m)) return m;
    return 0;
}

int count_right_moves(Position& p, int moves) {
    int count = 0;
    for (const Move m : MoveList(p))
        if (move_mates_within(p, m, moves)) ++count;
    return count;
}

// The defence to a right move that does not mate, the defender to move in p; the solver then
// has moves left.
Move chosen_defence(Position& p, int moves) {
    Move best = no_move;
    int best_length = -1, best_right = 0;
    for (const Move reply : MoveList(p)) {
        const UndoRecord undo = make_move(p, reply);
        const int length = quickest_mate(p, moves);
        const int right =
            length == best_length || length > best_length ? count_right_moves(p, moves) : 0;
        unmake_move(p, reply, undo);
        if (length > best_length || (length == best_length && right < best_right)) {
            best = reply;
            best_length = length;
            best_right = right;
        }
    }
    return best;
}

}  // namespace

MoveVerdict judge_move(Position& position, Move move, int moves_left) {
    MoveVerdict verdict;
    if (moves_left < 1 || !MoveList(position).contains(move)) return verdict;
    if (move_mates_within(position, move, moves_left)) {
        const UndoRecord undo = make_move(position, move);
        if (king_attacked(position, position.side_to_move) != 0 && MoveList(position).empty()) {
            verdict.reason = MoveVerdict::solved;
        } else {
            verdict.reason = MoveVerdict::right;
            verdict.mates_left = moves_left - 1;
            verdict.reply = chosen_defence(position, moves_left - 1);
        }
        unmake_move(position, move, undo);
        return verdict;
    }
    const UndoRecord undo = make_move(position, move);
    const MoveList replies(position);
    if (replies.empty()) {
        // Not a mate (it would be right), so stalemate.
        verdict.reason = MoveVerdict::stalemate;
    } else if (moves_left == 1) {
        // Every reply escapes; a lone one refutes, as lone_refutation_tries counts it.
        verdict.reason = replies.size() == 1 ? MoveVerdict::refutes : MoveVerdict::not_mate;
        verdict.reply = *replies.begin();
    } else {
        int escapes = 0;
        for (const Move reply : replies) {
            const UndoRecord reply_undo = make_move(position, reply);
            const bool mated = mates_within_reusing(position, moves_left - 1);
            unmake_move(position, reply, reply_undo);
            if (mated) continue;
            if (escapes == 0) verdict.reply = reply;
            if (++escapes == 2) break;
        }
        verdict.reason = escapes == 1 ? MoveVerdict::refutes : MoveVerdict::no_mate;
        verdict.mates_left = escapes == 1 ? 0 : moves_left - 1;
    }
    unmake_move(position, move, undo);
    return verdict;
}

std::vector<Move> right_moves(Position& position, int moves_left) {
    std::vector<Move> moves;
    if (moves_left < 1) return moves;
    for (const Move m : MoveList(position))
        if (move_mates_within(position, m, moves_left)) moves.push_back(m);
    return moves;
}

Move hint_move(Position& position, int moves_left) {
    const MoveList moves(position);
    for (int left = 1; left <= moves_left; ++left)
        for (const Move m : moves)
            if (move_mates_within(position, m, left)) return m;
    return no_move;
}

std::vector<ReachedPosition> reachable_positions(const Position& start, int depth) {
    std::vector<ReachedPosition> reached;
    std::map<std::pair<std::string, int>, int> index;
    auto find_or_add = [&](const Position& p, int moves_left) {
        auto [it, added] =
            index.try_emplace({write_fen(p), moves_left}, static_cast<int>(reached.size()));
        if (added) reached.push_back({p, moves_left, {}});
        return it->second;
    };
    if (depth < 1) return reached;
    find_or_add(start, depth);
    for (std::size_t i = 0; i < reached.size(); ++i) {
        Position p = reached[i].position;
        const int moves_left = reached[i].moves_left;
        std::vector<ReachedPosition::Answer> answers;
        for (const Move m : MoveList(p)) {
            ReachedPosition::Answer a{m, judge_move(p, m, moves_left), -1};
            if (a.verdict.reason == MoveVerdict::right) {
                Position next = p;
                make_move(next, m);
                make_move(next, a.verdict.reply);
                a.next = find_or_add(next, moves_left - 1);
            }
            answers.push_back(a);
        }
        reached[i].answers = std::move(answers);
    }
    return reached;
}

SolvingModel::SolvingModel(const Position& start, int depth)
    : start_(start), depth_(depth), position_(start) {}

MoveVerdict SolvingModel::judge(Move move) const {
    if (solved_) return {};
    Position p = position_;
    return judge_move(p, move, moves_left());
}

MoveVerdict SolvingModel::play(Move move) {
    const MoveVerdict verdict = judge(move);
    if (!verdict.is_right()) return verdict;
    make_move(position_, move);
    played_.push_back(move);
    if (verdict.reason == MoveVerdict::solved) {
        solved_ = true;
    } else {
        make_move(position_, verdict.reply);
        played_.push_back(verdict.reply);
    }
    return verdict;
}

bool SolvingModel::take_back() {
    if (played_.empty()) return false;
    played_.resize(solved_ ? played_.size() - 1 : played_.size() - 2);
    solved_ = false;
    position_ = start_;
    for (const Move m : played_) make_move(position_, m);
    return true;
}

void SolvingModel::start_again() {
    played_.clear();
    solved_ = false;
    position_ = start_;
}

Square SolvingModel::hint() const {
    if (solved_) return no_square;
    Position p = position_;
    const Move m = hint_move(p, moves_left());
    return m == no_move ? no_square : move_from(m);
}

Solution SolvingModel::solution() const {
    Position p = start_;
    return solution_lines(p, depth_);
}

std::string wrong_move_reason(const MoveVerdict& verdict) {
    switch (verdict.reason) {
        case MoveVerdict::refutes:
            return "refutes it";
        case MoveVerdict::no_mate:
            return "no mate in " + std::to_string(verdict.mates_left) + " after this";
        case MoveVerdict::not_mate:
            return "it does not mate";
        case MoveVerdict::stalemate:
            return "stalemate";
        default:
            return {};
    }
}
