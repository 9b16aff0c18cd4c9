#include "problem/solution_lines.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/directmate.h"

namespace {

// After White's move: Black, to move, is mated.
bool black_is_mated(Position& p) {
    const AttackKind check = king_attacked(p, p.side_to_move);
    return check != 0 && is_checkmated(p);
}

}  // namespace

namespace {

// Every legal reply of the defender, to move in p, each with the attacker's quickest mate
// within moves - 1 after it (none when there is none).
void expand_replies(Position& p, int moves, std::vector<SolutionMove>& next) {
    for (const Move reply : MoveList(p)) {
        SolutionMove answer{reply, {}};
        const UndoRecord reply_undo = make_move(p, reply);
        // The quickest mate the reply allows, so that a short variation reads as short. The
        // solver's table is reused: a tree asks thousands of related questions.
        const MoveList moves_now(p);
        for (int left = 1; left < moves && answer.next.empty(); ++left) {
            for (const Move m : moves_now) {
                if (move_mates_within(p, m, left)) {
                    answer.next.push_back(expand_solution(p, m, left));
                    break;
                }
            }
        }
        unmake_move(p, reply, reply_undo);
        next.push_back(std::move(answer));
    }
}

}  // namespace

SolutionMove expand_solution(Position& p, Move white_move, int moves) {
    SolutionMove node{white_move, {}};
    const UndoRecord undo = make_move(p, white_move);
    if (!black_is_mated(p)) expand_replies(p, moves, node.next);
    unmake_move(p, white_move, undo);
    return node;
}

std::vector<SetMove> set_moves(Position& position, int depth) {
    std::vector<SetMove> moves;
    if (depth < 2 || king_attacked(position, position.side_to_move) != 0) return moves;
    Position pass = position;
    pass.side_to_move = 1 - position.side_to_move;
    pass.ep_square = no_square;
    for (const Move m : MoveList(pass)) {
        const UndoRecord undo = make_move(pass, m);
        moves.push_back({m, mates_within_reusing(pass, depth - 1)});
        unmake_move(pass, m, undo);
    }
    return moves;
}

SolutionMove set_play(Position& position, int depth) {
    SolutionMove node;
    // A side in check cannot pass: its set play means nothing.
    if (depth < 2 || king_attacked(position, position.side_to_move) != 0) return node;
    Position pass = position;
    pass.side_to_move = 1 - position.side_to_move;
    pass.ep_square = no_square;
    expand_replies(pass, depth, node.next);
    return node;
}

namespace {

// first_ply is 1 when Black moves first, so that its first move reads "1..." and White's
// answer "2.".
void write_lines(std::string& out, const SolutionMove& node, Position& p, int ply, int first_ply,
                 MoveWriter write) {
    out.append(static_cast<std::size_t>(2 * ply), ' ');
    out += move_number(ply + first_ply) + ' ';
    out += write(node.move, p);
    out += '\n';
    const UndoRecord undo = make_move(p, node.move);
    for (const SolutionMove& next : node.next) write_lines(out, next, p, ply + 1, first_ply, write);
    unmake_move(p, node.move, undo);
}

}  // namespace

Solution solution_lines(Position& position, int depth) {
    Solution solution;
    solution.start = position;
    solution.depth = depth;
    for (const Move m : MoveList(position))
        if (move_mates_within(position, m, depth))
            solution.keys.push_back(expand_solution(position, m, depth));
    return solution;
}

bool solution_lines(const std::string& board_text, int depth, Solution& solution,
                    std::string& error) {
    Position p;
    if (!read_fen(board_text, p, error)) return false;
    solution = solution_lines(p, depth);
    return true;
}

std::string write_solution_lines(const Solution& solution, MoveWriter write) {
    std::string out;
    Position p = solution.start;
    const int first_ply = p.side_to_move == black ? 1 : 0;
    for (const SolutionMove& key : solution.keys) write_lines(out, key, p, 0, first_ply, write);
    return out;
}

int plies_below(const SolutionMove& node) {
    int longest = 0;
    for (const SolutionMove& next : node.next) longest = std::max(longest, 1 + plies_below(next));
    return longest;
}

std::vector<const SolutionMove*> written_replies(const SolutionMove& white_move, int ply) {
    std::vector<const SolutionMove*> shown;
    for (const SolutionMove& reply : white_move.next) shown.push_back(&reply);
    if (ply + 1 < first_cut_defence_ply || shown.empty()) return shown;
    const SolutionMove* longest = shown.front();
    for (const SolutionMove* reply : shown)
        if (plies_below(*reply) > plies_below(*longest)) longest = reply;
    return {longest};
}
