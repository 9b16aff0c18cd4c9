#include "problem/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/random.h"
#include "generate/material.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/directmate.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"
#include "tests/support/problems.h"

namespace {

Position position_of(const char* fen) {
    Position p;
    std::string error;
    EXPECT_TRUE(read_fen(fen, p, error)) << error;
    return p;
}

std::string tries_text(Position& p, const std::vector<Try>& tries) {
    std::string text;
    for (const Try& t : tries)
        text += (text.empty() ? "" : ", ") + try_text(p, t, write_system_move);
    return text;
}

// The definition word for word, on the plain mate finder: a first move after which the other
// side has legal replies, and one to max_refutations of them escape mate within n - 1 more
// moves; or a first move that stalemates, after which a pass would let White mate in time.
std::string literal_tries(Position& p, int n, int max_refutations = default_max_refutations) {
    std::string text;
    for (Move m : legal_moves(p)) {
        const UndoRecord undo = make_move(p, m);
        std::vector<Move> escapes;
        const std::vector<Move> replies = legal_moves(p);
        bool stalemate = n > 1 && replies.empty() && king_attacked(p, p.side_to_move) == 0;
        if (stalemate) {
            Position pass = p;
            pass.side_to_move = 1 - p.side_to_move;
            stalemate = brute_force::forces_mate_within(pass, n - 1);
        }
        for (Move reply : replies) {
            const UndoRecord reply_undo = make_move(p, reply);
            if (n == 1 || !brute_force::forces_mate_within(p, n - 1)) escapes.push_back(reply);
            unmake_move(p, reply, reply_undo);
        }
        unmake_move(p, m, undo);
        const int count = static_cast<int>(escapes.size());
        if (stalemate || (count >= 1 && count <= max_refutations)) {
            const Try t{m, stalemate ? no_move : escapes[0], escapes, stalemate};
            text += (text.empty() ? "" : ", ") + try_text(p, t, write_system_move);
        }
    }
    return text;
}

struct TriesRow {
    const char* name;
    const char* fen;
    int n;
    int max_refutations;
    const char* tries;
};

// Published problems. Where a try leaves one legal reply (most checks) that reply is the
// refutation by definition; the quiet tries were followed through on a board, and the tries
// with up to three refutations checked against Popeye (option try, defence 3), which lists no
// stalemating move.
const TriesRow tries_rows[] = {
    // 1.Ra5? pins the a-pawn and blocks a5, so only 1...a6 holds; 1.Ra4? also allows a5.
    {"Morphy, mate in 2", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, 1, "Rxa7+? Bxa7!, Ra5? a6!"},
    {"Morphy, as a mate in 3", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 3, 1,
     "Rxa7+? Bxa7!, Ra5? a6!, Ra4? a6!, Ra3? a6!, Ra2? a6!"},
    {"Loyd, Chess Monthly 1860, mate in 3", "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -", 3, 1,
     "Nb3+? cxb3!, Ndxc2+? Bxc2!"},
    // Kxa2 and Qc7 stalemate; were Black to pass, White would mate within two moves.
    {"Williams, 1904, mate in 3", "k7/P6Q/8/8/8/8/p6p/K6R w - -", 3, 1,
     "Kxa2? stalemate, Qb7+? Kxb7!, Qc7? stalemate, Qe4+? Kxa7!"},
    {"Rutberg, mate in 3", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3, 1,
     "Rxb7+? Kxb7!, Re7? Qxe7!, Rf7? Qxf7!, Rg7? Qxg7+!, Rh7? Qxh7!, Ra6+? Kxa6!, Qa3+? Kb8!, "
     "Qb3? Qxd7!, Qf3? Qxd7!, Qg2? Qxd7!, Qh1? Qxd7!"},
    // With one move to go every reply escapes, so a try is a first move that leaves exactly
    // one reply: Kf7 leaves Kh7, Ra8+ (no mate: h7 is free) Kh7, Rh1+ Kg8.
    {"mate in 1: moves that leave a single reply", "7k/8/5K2/8/8/8/8/R7 w - -", 1, 1,
     "Kf7? Kh7!, Kg6? Kg8!, Ra8+? Kh7!, Ra7? Kg8!, Rg1? Kh7!, Rh1+? Kg8!"},
    // Mates in 4 the generator made; tries and refutations as Popeye 4.104 finds them
    // (option try, defence 1).
    {"mate in 4, two quiet tries", "8/8/8/1Q4K1/8/4p3/8/6k1 w - -", 4, 1, "Kg4? Kf2!, Kh4? Kf2!"},
    {"mate in 4, a checking try", "5n2/8/8/8/R1R5/K5k1/8/8 w - -", 4, 1, "Rc3+? Kf2!"},
    {"mate in 4, a knight that refutes", "8/8/8/7K/5R1R/8/7n/7k w - -", 4, 1,
     "Rf1+? Kg2!, Rhg4? Nxg4!, Rxh2+? Kxh2!"},
    {"mate in 4, a checking sacrifice", "r4R2/8/7K/8/1Q6/3k4/8/8 w - -", 4, 1, "Qd4+? Kxd4!"},
    // The same with up to two refutations (option try, defence 2).
    {"mate in 4, tries of two refutations", "5n2/8/8/8/R1R5/K5k1/8/8 w - -", 4, 2,
     "Kb4? Kf3!, Kf2!, Kb3? Kf3!, Kf2!, Rab4? Kf3!, Kf2!, Rc3+? Kf2!"},
    // Qb6 and Qc7 stalemate, but a pass would not let White mate either: no tries. Qf7
    // leaves only Kb8.
    {"a stalemate that a pass would not mend", "k7/8/8/5K2/2Q5/8/8/8 w - -", 2, 1,
     "Qc8+? Ka7!, Qf7? Kb8!, Qa6+? Kb8!, Qb5? Ka7!, Qb4? Ka7!, Qb3? Ka7!"},
    {"Bolus, 1910, mate in 2: every refutation", "8/6Q1/1K1N4/2ppn2B/3k4/5P2/N1P3b1/4B1b1 w - -", 2,
     3,
     "f4? Ke3!, c3+? Kd3!, Ke3!, Ka7? c4!, Kb7? c4!, Kc7? c4!, Ka6? Bf1+!, Kb5? Bf1+!, "
     "Nb5+? Kc4!, Nf5+? Kc4!, Nb4? cxb4!, Bf2!, Bh2!, Nc3? Bf2!, Bh2!, Nc1? Bf2!, Bh2!, "
     "Be8? Ke3!, Bf7? Ke3!, Ba5? Ke3!, Bf2!, Bh2!, Bb4? cxb4!, Ke3!, Bh4? Ke3!, Be3!, "
     "Bc3+? Ke3!, Bg3? Ke3!, Bd2? Bf2!, Bh2!, Bf2+? Bxf2!, Qf6? Bxf3!, Qh6? Nd7+!, Nc4+!, "
     "Qxe5+? Kxe5!, Qg5? Nd7+!, Nc4+!, Qg4+? Ke3!, Nxg4!"},
};

}  // namespace

TEST(Analysis, TriesOfPublishedProblems) {
    for (const TriesRow& row : tries_rows) {
        SCOPED_TRACE(row.name);
        Position p = position_of(row.fen);
        const Position before = p;
        EXPECT_EQ(tries_text(p, find_tries(p, row.n, row.max_refutations)), row.tries);
        EXPECT_TRUE(p == before);
        // The plain finder is quick enough on the smaller trees.
        if (row.n < 3 || std::popcount(p.occupied) <= (row.n < 4 ? 8 : 4)) {
            EXPECT_EQ(literal_tries(p, row.n, row.max_refutations), row.tries);
        }
    }
}

// Random positions, most with no try at all, and accepted problems, which have many.
TEST(Analysis, TriesAgreeWithTheDefinition) {
    std::uint32_t random_state = 77;
    int with_tries = 0;
    auto check = [&](Position& p, int n) {
        SCOPED_TRACE(write_fen_fields(p) + " n = " + std::to_string(n));
        const std::string expected = literal_tries(p, n);
        ASSERT_EQ(tries_text(p, find_tries(p, n)), expected);
        with_tries += !expected.empty();
    };
    for (const char* signature : {"KRNvKP", "KQBvKNP"}) {
        const PieceCounts counts = material(signature);
        for (int i = 0; i < 60; ++i) {
            Position p;
            random_position(p, counts, 0, random_state);
            check(p, 2);
        }
    }
    for (const Problem& problem : accepted_problems(2, problem_material(2), 25, 8)) {
        Position p = position_of(problem.board_text.c_str());
        check(p, 2);
    }
    for (const Problem& problem : accepted_problems(3, material("KRvKP"), 4, 8)) {
        Position p = position_of(problem.board_text.c_str());
        check(p, 3);
    }
    EXPECT_GE(with_tries, 10);
}

namespace {

struct ThreatRow {
    const char* name;
    const char* fen;
    const char* key;
    int n;
    KeyThreat::Kind kind;
    const char* mates;     // threat moves, generation order
    int threat_moves = 1;  // the threatened mate's length
};

const ThreatRow threat_rows[] = {
    // After Ra6 and a pass, b7 is still Black's own pawn: no mate in one.
    {"Morphy's Ra6: zugzwang", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", "a1a6", 2, KeyThreat::zugzwang, ""},
    {"Kg6 threatens Qd8#", "6k1/8/8/6K1/8/8/8/3Q4 w - -", "g5g6", 2, KeyThreat::threat, "Qd8#"},
    {"a checking key has neither", "kbK5/1p6/1P6/p7/R7/8/8/8 w - -", "a4a5", 2, KeyThreat::checking,
     ""},
    // As a mate in 3 Kg6 still threatens only the mate in one, not the many mates in two.
    {"the quickest threat only", "6k1/8/8/6K1/8/8/8/3Q4 w - -", "g5g6", 3, KeyThreat::threat,
     "Qd8#"},
    // After Kf4 and a pass both Qg4 (guarded by the king) and Qh1 mate.
    {"two mates threatened", "8/8/8/4K3/7k/8/8/3Q4 w - -", "e5f4", 2, KeyThreat::threat,
     "Qg4# Qh1#"},
    // Mates in 4, threats as Popeye 4.104 finds them (option variation).
    {"mate in 4: three mates in 3 threatened", "8/8/8/1Q4K1/8/4p3/8/6k1 w - -", "b5e2", 4,
     KeyThreat::threat, "Kf4 Kg4 Kh4", 3},
    {"mate in 4: a checking threat", "5n2/8/8/8/R1R5/K5k1/8/8 w - -", "a3b2", 4, KeyThreat::threat,
     "Ra3+", 3},
    {"mate in 4: six threats", "8/8/8/7K/5R1R/8/7n/7k w - -", "f4f2", 4, KeyThreat::threat,
     "Rhxh2+ Ra2 Rb2 Rc2 Rd2 Rfxh2+", 3},
    {"mate in 4: zugzwang", "r4R2/8/7K/8/1Q6/3k4/8/8 w - -", "f8a8", 4, KeyThreat::zugzwang, ""},
};

}  // namespace

TEST(Analysis, ThreatOrZugzwang) {
    for (const ThreatRow& row : threat_rows) {
        SCOPED_TRACE(row.name);
        Position p = position_of(row.fen);
        const Position before = p;
        const Move key = move_by_name(p, row.key);
        ASSERT_NE(key, no_move);
        const KeyThreat t = key_threat(p, key, row.n);
        EXPECT_EQ(t.kind, row.kind);
        UndoRecord undo = make_move(p, key);
        Position pass = p;
        pass.side_to_move = 1 - pass.side_to_move;
        pass.ep_square = no_square;
        EXPECT_EQ(moves_text(pass, t.mates, write_system_move), row.mates);
        EXPECT_EQ(t.moves, row.kind == KeyThreat::threat ? row.threat_moves : 0);
        unmake_move(p, key, undo);
        EXPECT_TRUE(p == before);
    }
}

namespace {

struct ThemeRow {
    const char* name;
    const char* fen;
    int n;
    const char* themes;
};

// Each theme is present in one row and missing from a near miss beside it; every row was
// worked out on a board.
const ThemeRow theme_rows[] = {
    // Ne5-f7#: h8's neighbours g8, g7 and h7 are Black's own; no White man guards them.
    {"smothered, pure and model", "6rk/6pp/8/4N3/8/8/8/K7 w - -", 1,
     "mateIn1 check smotheredMate pureMate modelMate uniqueKey economical miniature"},
    // The same mate with h7 empty and guarded once by the bishop, which also takes part.
    {"not smothered", "6rk/6p1/8/4N3/8/3B4/8/K7 w - -", 1,
     "mateIn1 check pureMate modelMate uniqueKey economical miniature"},
    // Ra8#: f7-h7 blocked, f8 and h8 (through the king) guarded once by the rook.
    {"back rank", "6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1,
     "mateIn1 check flightTaking backRankMate pureMate modelMate uniqueKey economical miniature"},
    // The bishop on b2 also guards g7: the pawn no longer keeps the king in by itself, and g7
    // is blocked and guarded.
    {"back rank, but a front square guarded", "6k1/5ppp/8/8/8/8/1B6/R5K1 w - -", 1,
     "mateIn1 check flightTaking uniqueKey miniature"},
    {"a capturing key", "n5k1/5ppp/8/8/8/8/8/R5K1 w - -", 1,
     "mateIn1 check capture flightTaking backRankMate pureMate modelMate uniqueKey economical "
     "miniature"},
    // Knight leaves d8 for b7 (the first of four mates): the rook mates alone, the knight
    // guards nothing, so pure but no model.
    {"discovered, not double", "R2N3k/6pp/8/8/8/8/8/K7 w - -", 1,
     "mateIn1 check flightTaking discoveredCheck backRankMate pureMate economical miniature"},
    // Nd6 and Nf6 both check with the rook behind: the king's square is checked twice.
    {"double check", "3qkb2/3p1p2/8/8/4N3/8/8/K3R3 w - -", 1,
     "mateIn1 check flightTaking doubleCheck discoveredCheck economical meredith"},
    // O-O#: the rook checks from f1, a square the castling's own rook reached, so no line
    // was opened; f2 is guarded by king and rook, so not pure.
    {"castling mates, not discovered", "8/8/4B3/4Q3/8/5k2/8/4K2R w K -", 1,
     "mateIn1 check flightTaking uniqueKey economical miniature"},
    // Qb5+ takes Black's castling, which is no flight; the same themes as without the right.
    {"castling is no flight", "4k2r/K6R/5p2/8/8/8/5p2/5Q2 w k -", 2,
     "mateIn2 check pureMate modelMate uniqueKey dual addedMate economical miniature"},
    // c8=Q and c8=R both mate; b7 is guarded by the king and the queen.
    {"promotion", "k7/2P5/1K6/8/8/8/8/8 w - -", 1, "mateIn1 check promotion economical miniature"},
    // Only the knight checks a7; it also attacks the blocked b6.
    {"underpromotion, smothered but not pure", "bb6/kpP5/pp6/8/8/8/8/7K w - -", 1,
     "mateIn1 check promotion underPromotion smotheredMate uniqueKey economical meredith"},
    // cxb6 e.p. empties b5 and c5 at once and the rook mates along the fifth rank.
    {"en passant", "8/2K5/p7/kpP4R/pp6/8/8/8 w - b6", 1,
     "mateIn1 check capture enPassant discoveredCheck pureMate modelMate uniqueKey economical "
     "meredith"},
    // Ra6 can be taken; zugzwang; after every reply one mate only.
    {"Morphy", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2,
     "mateIn2 quietMove sacrifice zugzwang uniqueKey setPlay economical miniature"},
    // 1. e4 dxe3 e.p. takes the key's pawn behind its square: a sacrifice all the same.
    {"pawn given up en passant", "8/P1p4P/2p3pp/8/2Kp2P1/k7/4PQ2/8 w - -", 2,
     "mateIn2 quietMove sacrifice flightTaking threat pureMate dual setPlay addedMate meredith"},
    // Kg6 takes f7, g7 and h7 from the king; against both replies only Qd8 mates.
    {"threat, no dual", "6k1/8/8/6K1/8/8/8/3Q4 w - -", 2,
     "mateIn2 quietMove flightTaking threat pureMate modelMate idealMate uniqueKey addedMate "
     "economical miniature"},
    // Kb6 takes a7 but opens b8 by standing on the queen's file.
    {"flight given and taken", "k7/8/8/K7/8/8/1Q6/8 w - -", 2,
     "mateIn2 quietMove flightGiving flightTaking threat pureMate modelMate idealMate uniqueKey "
     "economical miniature"},
    // After Kc3 Kc1 both Qc2# and Qg1# mate. Qb2# against Ka1 is pure, Qc2# (b2 guarded by
    // king and queen) is not.
    {"dual", "8/8/8/8/8/3K4/6Q1/1k6 w - -", 2,
     "mateIn2 quietMove threat pureMate modelMate idealMate uniqueKey dual setPlay addedMate "
     "economical miniature"},
    {"no mate, no themes", "k7/8/8/8/8/8/8/K7 w - -", 2, ""},
    // White to move in check by a pawn, so Black passing is no position: the flights before
    // the key are the squares the Black king could step to. Before exd6 e.p. only e8 (the
    // queen holds c8 and the seventh rank), after it e8 still.
    {"in check: no flight changed", "3k4/1Q6/8/3pP3/2K5/8/8/8 w - d6", 2,
     "mateIn2 capture enPassant zugzwang pureMate modelMate uniqueKey economical miniature"},
    // Before Kxd2: a1 (the h1 rook stops at e1), b3, c2, c3; after it the h1 rook reaches
    // a1 and the king guards c2 and c3: only b3 is left.
    {"in check: flights taken", "8/8/1N6/8/8/8/1k1p4/R3K2R w KQ -", 2,
     "mateIn2 capture flightTaking threat uniqueKey economical miniature"},
    {"in check, Black to move", "r3k2r/1K1P4/8/8/8/1n6/8/8 b kq -", 2,
     "mateIn2 capture flightTaking threat uniqueKey economical miniature"},
    // Before Kf7: g8 and h7; after it h7 only.
    {"in check by a pawn that takes no flight", "7k/6p1/5K2/3pP3/8/8/4R3/8 w - d6", 2,
     "mateIn2 quietMove flightTaking threat pureMate modelMate uniqueKey miniature"},
};

}  // namespace

TEST(Analysis, Themes) {
    for (const ThemeRow& row : theme_rows) {
        SCOPED_TRACE(row.name);
        Position p = position_of(row.fen);
        const Position before = p;
        const ProblemAnalysis a = analyse_problem(p, row.n, false);
        EXPECT_EQ(themes_text(a), row.themes);
        EXPECT_TRUE(p == before);
    }
}

// The screen may only refuse what the check after the search refuses: over accepted problems
// of two depths, for filters of every kind, nothing the check keeps is screened out.
TEST(Analysis, ScreenRefusesOnlyWhatTheCheckRefuses) {
    const struct {
        std::vector<std::string> all_of, none_of;
    } filters[] = {
        {{"quietMove", "zugzwang"}, {}},
        {{"threat"}, {"uniqueKey"}},
        {{}, {"check"}},
        {{"capture"}, {}},
        {{"flightGiving"}, {}},
        {{"pureMate"}, {"dual"}},
        {{"miniature"}, {}},
        {{}, {"meredith"}},
    };
    int kept = 0, screened = 0;
    for (int depth = 2; depth <= 3; ++depth) {
        const std::vector<Problem> problems =
            accepted_problems(depth, problem_material(depth), depth == 2 ? 40 : 12, 3);
        for (const auto& f : filters) {
            const ThemeFilter filter = theme_filter(f.all_of, f.none_of);
            for (const Problem& problem : problems) {
                Position p = position_of(problem.board_text.c_str());
                const bool passes =
                    analysis_with_themes(p, problem.key_moves, depth, filter).has_value();
                const bool screen_passes = first_key_may_have_themes(p, depth, filter);
                EXPECT_TRUE(screen_passes || !passes) << problem.board_text;
                kept += passes;
                screened += !screen_passes;
            }
        }
    }
    // Both sides of the rule were seen.
    EXPECT_GT(kept, 20);
    EXPECT_GT(screened, 20);
}

namespace {

// The definition word for word: no man of White's but the king can be taken off with the
// position still a mate in at most n (the plain mate finder, or the composers' solver for the
// bigger trees); a man whose removal leaves Black in check is needed.
bool literal_economical(const Position& p, int n) {
    for (int s = 0; s < 64; ++s) {
        if (p.board[s] <= 0 || p.board[s] == king) continue;
        Position without = p;
        without.board[s] = 0;
        without = rebuilt_position(without);
        if (king_attacked(without, black) != 0) continue;
        const bool mates = n <= 2 ? brute_force::forces_mate_within(without, n)
                                  : solve_directmate(without, n).shortest != 0;
        if (mates) return false;
    }
    return true;
}

bool has_theme(const ProblemAnalysis& a, const char* theme) {
    return std::find(a.themes.begin(), a.themes.end(), theme) != a.themes.end();
}

struct EconomyRow {
    const char* name;
    const char* fen;
    int n;
    bool economical;
};

const EconomyRow economy_rows[] = {
    // Without the queen a bare king is left.
    {"one man", "6k1/8/8/6K1/8/8/8/3Q4 w - -", 2, true},
    // Rg7 guards the seventh rank; the queen alone cannot mate in two.
    {"rook and queen, both needed", "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -", 2, true},
    // The h-pawn takes no part: Kg6 and Qd8# mate without it.
    {"a pawn to spare", "6k1/8/8/6K1/8/8/7P/3Q4 w - -", 2, false},
    // Taking off the bishop that shields f8 from the rook leaves Black in check: needed; the
    // bishop alone cannot mate.
    {"a man whose removal would check", "RB3k2/8/5K2/8/8/8/8/8 w - -", 1, true},
    // Kb6 and Qc8#: the rook only watches.
    {"a rook to spare", "k7/8/8/1K6/8/8/8/2Q4R w - -", 2, false},
    {"a rook to spare in three", "k7/8/8/1K6/8/8/8/2Q4R w - -", 3, false},
};

}  // namespace

TEST(Analysis, EconomyAgainstItsDefinition) {
    for (const EconomyRow& row : economy_rows) {
        SCOPED_TRACE(row.name);
        Position p = position_of(row.fen);
        const Position before = p;
        ASSERT_NE(solve_directmate(p, row.n).shortest, 0);
        EXPECT_EQ(is_economical(p, row.n), row.economical);
        EXPECT_EQ(literal_economical(p, row.n), row.economical);
        EXPECT_EQ(has_theme(analyse_problem(p, row.n, false), "economical"), row.economical);
        EXPECT_TRUE(p == before);
    }
}

// On generated problems each removal solved again: the theme as the definition gives it, and
// both answers seen.
TEST(Analysis, EconomyByRemovalOnGeneratedProblems) {
    int economical = 0, wasteful = 0;
    for (int depth = 2; depth <= 3; ++depth) {
        for (const Problem& problem :
             accepted_problems(depth, problem_material(depth), depth == 2 ? 40 : 10, 5)) {
            SCOPED_TRACE(problem.board_text);
            Position p = position_of(problem.board_text.c_str());
            const bool expected = literal_economical(p, depth);
            EXPECT_EQ(has_theme(analyse_problem(p, depth, false), "economical"), expected);
            economical += expected;
            wasteful += !expected;
        }
    }
    EXPECT_GT(economical, 0);
    EXPECT_GT(wasteful, 0);
}
