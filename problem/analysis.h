#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/position.h"
#include "notation/system_notation.h"
#include "problem/solution_lines.h"

// What a directmate problem (the side to move mates in at most n moves, n from shallowest_depth to
// deepest_depth in this system) is made of, computed exactly from the full solution. Every function
// leaves the position as it found it.

// A first move that is not a key and after which the other side has legal replies, at least
// one and at most a bound of them escaping mate within n: the refutations. A first move that
// stalemates is a try too when the stalemate alone refutes it: were the other side to pass,
// the side to move would mate in the n - 1 moves left.
struct Try {
    Move move = no_move;
    Move refutation = no_move;      // the first refutation; no_move for a stalemate
    std::vector<Move> refutations;  // every one, in generation order; empty for a stalemate
    bool stalemate = false;
};

// How many refutations a try may have unless told otherwise.
constexpr int default_max_refutations = 3;

// Every try with at most max_refutations refutations (1 or more), and every stalemating first
// move, in generation order.
std::vector<Try> find_tries(Position& position, int n,
                            int max_refutations = default_max_refutations);

// The tries that one reply alone refutes, in generation order: those of find_tries with one
// refutation, without the stalemating moves. What a solver is answered with at the first move.
std::vector<Try> lone_refutation_tries(Position& position, int n);

// What a non-checking key threatens: would the side to move mate in at most n - 1 moves if
// the other side could pass?
struct KeyThreat {
    enum Kind { checking, threat, zugzwang } kind = checking;
    int moves = 0;            // the threatened mate's length (threat only)
    std::vector<Move> mates;  // the first moves that force it in that many moves, in order
};

// key must be a legal move of position.
KeyThreat key_threat(Position& position, Move key, int n);

// position with its side to move passing: the other side moves, no en-passant capture open.
// The threat's moves are moves of this position after the key.
Position passed_position(const Position& position);

// The theme names in the order they are written (lichess puzzle themes where they have a
// name, problemists' words otherwise).
const std::vector<std::string>& theme_names();

struct ProblemAnalysis {
    int shortest = 0;        // moves of the shortest forced mate; 0 and nothing else when none
    std::vector<Move> keys;  // every key, in generation order
    KeyThreat threat;        // of the first key
    std::vector<std::string> themes;  // of the first key and its solution, in theme_names order
    std::vector<Try> tries;           // only with tries asked for
    Solution solution;                // the solution lines of every key, as solution_lines
    std::vector<SetMove> set_moves;   // as set_moves gives them: the set play in short
};

// What a caller already knows of a problem, so that the analysis does not work it out again.
struct KnownSolution {
    // The shortest forced mate and every key, as solve_directmate gives them; with shortest 0
    // the analysis solves the problem itself.
    int shortest = 0;
    std::vector<Move> keys;
    std::optional<KeyThreat> threat;  // of the first key
};

// The whole analysis of a mate in at most n, with its solution lines; tries are the costliest
// part, so they are looked for only on request. What known gives is taken as it is; the
// solver's table of this thread is reused (see mates_within_reusing), not cleared.
ProblemAnalysis analyse_problem(Position& position, int n, bool with_tries,
                                const KnownSolution& known = {},
                                int max_refutations = default_max_refutations);

// The themes joined by single blanks.
std::string themes_text(const ProblemAnalysis& analysis);

// "Qe4? Nxg6!", "Qe4? Nxg6!, Rxg6!", "Qb6? stalemate": the try and, after it, its
// refutations, in the notation given.
std::string try_text(Position& position, const Try& t, MoveWriter write);

// The moves, each written in position, joined by single blanks.
std::string moves_text(Position& position, const std::vector<Move>& moves, MoveWriter write);

// The threat's moves, written after the first key and a pass; empty when it threatens nothing.
std::string threat_text(Position& position, const ProblemAnalysis& analysis, MoveWriter write);

// The mate themes (doubleCheck to idealMate, in theme_names order) of mate, a legal move of
// position that mates, joined by single blanks. The position is unchanged on return.
std::string mate_themes_text(Position& position, Move mate);

// What becomes after key (a key of position, with its solution tree and threat, a mate in at
// most n) of set_move, a move of the other side in the set play that has a set mate: kept
// when one of its quickest set mates is still among its quickest mates after the key (the
// same man to the same square, the key's man followed), missing when it is no defence after
// the key or the threat's moves alone answer it, changed otherwise. The position is unchanged
// on return.
enum class SetMateAfterKey { kept, changed, missing };
SetMateAfterKey set_mate_after_key(Position& position, Move set_move, const SolutionMove& key,
                                   const KeyThreat& threat, int n);

// Whether no man of the mating side (to move in position) but its king can be taken off with
// the position still a mate in at most n; a man whose removal leaves the other side in check
// is needed. Each removal is solved.
bool is_economical(Position& position, int n);

// The analysis as EPD operations, each with a blank in front: c1 with the themes and, when the
// key threatens, c2 with "threat" and the threat's moves.
std::string epd_operations(Position& position, const ProblemAnalysis& analysis, MoveWriter write);

// A theme filter: every theme of all_of and none of none_of (names of theme_names()), as sets
// of theme indices (bit t for theme_names()[t]).
using ThemeBits = std::uint64_t;
struct ThemeFilter {
    ThemeBits wanted = 0, refused = 0;
};
ThemeFilter theme_filter(const std::vector<std::string>& all_of,
                         const std::vector<std::string>& none_of);

// The analysis (no tries) of a mate in exactly depth whose keys are key_moves, in the
// system's notation as the exact-mate test writes them, when it passes filter; nullopt when
// it does not.
std::optional<ProblemAnalysis> analysis_with_themes(Position& position,
                                                    const std::string& key_moves, int depth,
                                                    const ThemeFilter& filter);

// A necessary condition of analysis_with_themes, made before any key is known: false when the
// position's first key (by the composers' rule) cannot give the themes of filter: no mate in
// exactly depth, or a wrong kind of key, threat or zugzwang.
bool first_key_may_have_themes(Position& position, int depth, const ThemeFilter& filter);
