#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/pgn.h"
#include "notation/problem.h"

// A problem (the side to move mates within depth moves) as one PGN game that holds its whole
// solution, so that a reader that keeps variations shows it as a playable tree:
//  - every key (every move that forces mate within depth) marked $1 ("!"), quickest first and
//    in generation order among the same length: the first is the main line, the others are
//    variations; each White move that does not mate carries its
//    threat ("threat: 2. Qd8#") or "zugzwang" as a comment, a checking one nothing;
//  - after each such move every legal defence, the one the solving model plays first (see
//    judge_move), the rest as variations in generation order;
//  - after each defence every continuation that mates quickest (duals as further variations),
//    in generation order;
//  - at the first move, each try (lone_refutation_tries) as a variation marked $2 ("?"), answered
//  by its
//    refutation marked $1.
// The position is unchanged on return. No key gives no moves.
std::vector<PgnMove> problem_game_tree(Position& position, int depth);

// The set play as one comment, "Set play: 1... c4 2. Nf5#; 1... Ke3 2. Qxe5#" (the lines of
// set_play_form joined by "; "), empty when there is none. The position is unchanged on return.
std::string set_play_comment(Position& position, int depth);

// The game of write_pgn_tree for the problem, numbered number, with the themes and the
// source's tags (source_tags in notation/pgn.h) when given, its set play as a comment before
// the first move.
std::string write_problem_pgn(const Position& start, int depth, int number,
                              const std::string& themes = "",
                              const std::vector<PgnTag>& source = {});
// The same for a board text; empty when it is no position.
std::string write_problem_pgn(const std::string& board_text, int depth, int number,
                              const std::string& themes = "");

// Every problem as a PGN game, numbered from 1, written to path by save_pgn_file (same
// results and messages).
bool save_problems_pgn(const std::string& path, const std::vector<Problem>& problems, int depth,
                       std::string& error);
