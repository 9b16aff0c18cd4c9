#include "problem/problem_game.h"

#include <algorithm>

#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/directmate.h"
#include "problem/solution_forms.h"
#include "problem/solving_model.h"

namespace {

// "threat: 2. Qd8#, 2. Qh8#", "zugzwang" or nothing (a check) for move, played in p with moves
// left; ply is move's own half-move number.
std::string threat_comment(Position& p, Move move, int moves, int ply) {
    const KeyThreat threat = key_threat(p, move, moves);
    if (threat.kind == KeyThreat::zugzwang) return "zugzwang";
    if (threat.kind != KeyThreat::threat) return {};
    const UndoRecord undo = make_move(p, move);
    Position pass = passed_position(p);
    unmake_move(p, move, undo);
    std::string text = "threat:";
    for (std::size_t i = 0; i < threat.mates.size(); ++i) {
        text += i == 0 ? " " : ", ";
        text += move_number(ply + 2) + ' ' + write_standard_san(threat.mates[i], pass);
    }
    return text;
}

// The moves of the side to move in p that force mate within moves, in generation order: every
// one (keys) or only those that mate quickest (continuations, where slower ones would fill the
// tree with every waiting move a short variation leaves time for).
std::vector<Move> mating_moves(Position& p, int moves, bool every) {
    std::vector<Move> found;
    const MoveList list(p);
    for (int left = 1; left <= moves && (every || found.empty()); ++left)
        for (const Move m : list)
            if (std::find(found.begin(), found.end(), m) == found.end() &&
                move_mates_within(p, m, left))
                found.push_back(m);
    return found;
}

// The tree under the solver's right move, played in p with moves left.
PgnMove solver_move(Position& p, Move move, int moves, int ply, int nag) {
    PgnMove node{move, nag, {}, {}};
    const MoveVerdict verdict = judge_move(p, move, moves);
    if (verdict.reason != MoveVerdict::right) return node;
    node.comment = threat_comment(p, move, moves, ply);
    const UndoRecord undo = make_move(p, move);
    std::vector<Move> defences = {verdict.reply};
    for (const Move reply : MoveList(p))
        if (reply != verdict.reply) defences.push_back(reply);
    for (const Move reply : defences) {
        PgnMove answer{reply, 0, {}, {}};
        const UndoRecord reply_undo = make_move(p, reply);
        for (const Move next : mating_moves(p, moves - 1, false))
            answer.next.push_back(solver_move(p, next, moves - 1, ply + 2, 0));
        unmake_move(p, reply, reply_undo);
        node.next.push_back(std::move(answer));
    }
    unmake_move(p, move, undo);
    return node;
}

}  // namespace

std::vector<PgnMove> problem_game_tree(Position& position, int depth) {
    std::vector<PgnMove> first;
    if (depth < 1) return first;
    const int ply = position.side_to_move == white ? 0 : 1;
    for (const Move key : mating_moves(position, depth, true))
        first.push_back(solver_move(position, key, depth, ply, 1));
    if (first.empty()) return first;
    for (const Try& t : lone_refutation_tries(position, depth))
        first.push_back({t.move, 2, {}, {{t.refutation, 1, {}, {}}}});
    return first;
}

std::string set_play_comment(Position& position, int depth) {
    ProblemAnalysis shown;
    shown.set_moves = set_moves(position, depth);
    std::string text;
    for (const FormLine& line : set_play_form(position, shown, depth, write_standard_san))
        text += (text.empty() ? "Set play: " : "; ") + line.text;
    return text;
}

std::string write_problem_pgn(const Position& start, int depth, int number,
                              const std::string& themes, const std::vector<PgnTag>& source) {
    Position p = start;
    const std::vector<PgnMove> tree = problem_game_tree(p, depth);
    return write_pgn_tree(start, depth, number, tree, themes, source,
                          tree.empty() ? "" : set_play_comment(p, depth));
}

std::string write_problem_pgn(const std::string& board_text, int depth, int number,
                              const std::string& themes) {
    Position p;
    std::string error;
    if (!read_fen(board_text, p, error)) return {};
    return write_problem_pgn(p, depth, number, themes);
}

bool save_problems_pgn(const std::string& path, const std::vector<Problem>& problems, int depth,
                       std::string& error) {
    std::vector<std::string> games;
    for (std::size_t i = 0; i < problems.size(); ++i)
        games.push_back(write_problem_pgn(problems[i].board_text, depth, static_cast<int>(i) + 1));
    return save_pgn_file(path, games, error);
}
