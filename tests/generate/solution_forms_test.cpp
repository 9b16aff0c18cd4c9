#include "generate/solution_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "tests/support/problems.h"

namespace {

struct FormRow {
    const char* name;
    const char* fen;
    int depth;
    SolutionForm form;
    const char* lines;
};

// Each solution checked on a board: the threat after a pass, which defences leave it alone,
// and every White move that still mates after the others.
const FormRow form_rows[] = {
    {"short: the flight that changes the mate; the pawn moves allow only the threat",
     "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -", 2, SolutionForm::short_form,
     "1. Rg7! (2. Qc8#)\n"
     "  1... Kd8 2. Qf8#\n"},
    // The tries as Popeye gives them (option try, defence 3, variation): each with every
    // defence that has a mate, then its refutations.
    {"full: every defence, both mates after the flight, then the try play",
     "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -", 2, SolutionForm::full_form,
     "1. Rg7! (2. Qc8#)\n"
     "  1... d3 2. Qc8#\n"
     "  1... h2 2. Qc8#\n"
     "  1... Kd8 2. Qf8#, 2. Qd7#\n"
     "1. Rg8+?\n  1... Ke7!\n"
     "1. Rd6? zz\n  1... d3!\n  1... h2!\n  1... Ke7!\n"
     "1. Re6+?\n  1... Kd8!\n  1... Kd7!\n"
     "1. Qc8+?\n  1... Ke7!\n  1... Kf7!\n"
     "1. Qf8+?\n  1... Kxf8!\n  1... Kd7!\n"
     "1. Qd7+?\n  1... Kf8!\n  1... Kxd7!\n"
     "1. Qf7+?\n  1... Kd8 2. Rg8#\n  1... Kxf7!\n"
     "1. Qe6+?\n  1... Kf8 2. Rg8#\n  1... Kd8!\n"
     "1. Qf6? zz\n  1... d3!\n  1... h2!\n  1... Kd7!\n"},
    // Each pure, model or ideal mate carries its themes: Qd8# after Kf6 Kf8 is not pure, e7
    // being guarded twice.
    {"full: the mate themes of each mate", "6k1/8/8/6K1/8/8/8/3Q4 w - -", 2,
     SolutionForm::full_form,
     "1. Kg6! (2. Qd8#)\n"
     "  1... Kf8 2. Qd8# [pureMate modelMate idealMate]\n"
     "  1... Kh8 2. Qd8# [pureMate modelMate idealMate]\n"
     "1. Kf6? zz\n  1... Kf8 2. Qd8#\n  1... Kh8!\n  1... Kh7!\n"
     "1. Kh6? zz\n  1... Kh8 2. Qd8# [pureMate modelMate idealMate]\n  1... Kf8!\n  1... Kf7!\n"
     "1. Qd8+?\n  1... Kf7!\n  1... Kg7!\n  1... Kh7!\n"
     "1. Qd7? zz\n  1... Kf8!\n  1... Kh8!\n"
     "1. Qh5? zz\n  1... Kf8!\n  1... Kg7!\n"
     "1. Qd4? zz\n  1... Kf8!\n  1... Kf7!\n  1... Kh7!\n"
     "1. Qf3? zz\n  1... Kh8!\n  1... Kg7!\n  1... Kh7!\n"
     "1. Qa1? zz\n  1... Kf8!\n  1... Kf7!\n  1... Kh7!\n"
     "1. Qf1? zz\n  1... Kh8!\n  1... Kg7!\n  1... Kh7!\n"
     "1. Qh1? zz\n  1... Kf8!\n  1... Kf7!\n  1... Kg7!\n"},
    {"short: checking keys unmarked; a defence that adds a mate shows the new one first; one "
     "that refutes the try Bd4 shows although the threat still mates",
     "r5k1/8/1B3Q2/8/1R6/8/8/1n5K w - -", 2, SolutionForm::short_form,
     "1. Rg4+!\n"
     "  1... Kh7 2. Qg7#\n"
     "1. Rh4! (2. Rh8#)\n"
     "  1... Rf8 2. Qg6#\n"
     "  1... Ra7 2. Rh8#\n"
     "1. Qg6+!\n"
     "  1... Kf8 2. Bc5#\n"
     "  1... Kh8 2. Rh4#\n"},
    {"zugzwang: every defence, in the short form too", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2,
     SolutionForm::short_form,
     "1. Ra6! zz\n"
     "  1... bxa6 2. b7#\n"
     "  1... Bc7 2. Rxa7#\n"
     "  1... Bd6 2. Rxa7#\n"
     "  1... Be5 2. Rxa7#\n"
     "  1... Bf4 2. Rxa7#\n"
     "  1... Bg3 2. Rxa7#\n"
     "  1... Bh2 2. Rxa7#\n"},
    {"Black to move: its key reads 1..., White's replies 2.", "r7/8/8/8/8/1p6/PP6/KBk5 b - -", 2,
     SolutionForm::short_form,
     "1... Ra3! zz\n"
     "  2. bxa3 2... b2#\n"
     "  2. Bh7 2... Rxa2#\n"
     "  2. Bg6 2... Rxa2#\n"
     "  2. Bf5 2... Rxa2#\n"
     "  2. Be4 2... Rxa2#\n"
     "  2. Bd3 2... Rxa2#\n"
     "  2. Bc2 2... Rxa2#\n"},
    {"short threat: a mate in 1 within a mate in 3; the line runs to its mate",
     "8/8/2Q5/8/1k4K1/1p6/R7/r7 w - -", 3, SolutionForm::short_form,
     "1. Rxa1! (2. Ra4#; short threat)\n"
     "  1... b2 2. Ra4+\n"
     "    2... Kb3 3. Qc4#\n"},
    {"checking threat; White's second move carries its own threat",
     "2K5/3p1Q2/8/3r4/1k6/6R1/8/8 w - -", 3, SolutionForm::short_form,
     "1. Qxd5! (2. Rb3+; checking threat)\n"
     "  1... Ka4 2. Qc5 (3. Ra3#)\n"},
    {"mate in 1: a key that mates is not marked", "k7/2P5/1K6/8/8/8/8/8 w - -", 1,
     SolutionForm::full_form,
     "1. c8=Q#\n1. c8=R#\n"
     "1. c8=N?\n  1... Kb8!\n1. c8=B?\n  1... Kb8!\n1. Kc6?\n  1... Ka7!\n"
     "1. Ka5?\n  1... Ka7!\n  1... Kb7!\n1. Kb5?\n  1... Ka7!\n  1... Kb7!\n"
     "1. Kc5?\n  1... Ka7!\n  1... Kb7!\n"},
};

TEST(SolutionForms, HandCheckedSolutions) {
    for (const FormRow& row : form_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        const ProblemAnalysis a = analyse_problem(p, row.depth, true);
        EXPECT_EQ(write_solution_form(solution_form(p, a, row.depth, row.form, write_standard_san)),
                  row.lines);
        EXPECT_TRUE(p == before);
    }
}

// On fixed-seed mates in 2: the full form has a line for every legal defence of each key, a
// dual in its lines exactly when the analysis names the theme, and the short form is a choice
// of its lines, each cut before the other mates.
TEST(SolutionForms, FormsAgreeWithTheAnalysis) {
    const std::vector<Problem> problems = accepted_problems(2, problem_material(2), 60, 11);
    ASSERT_EQ(problems.size(), 60u);
    for (const Problem& problem : problems) {
        SCOPED_TRACE(problem.board_text);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(problem.board_text, p, error)) << error;
        const ProblemAnalysis a = analyse_problem(p, 2, true);
        const std::vector<FormLine> full =
            solution_form(p, a, 2, SolutionForm::full_form, write_standard_san);
        const std::vector<FormLine> short_lines =
            solution_form(p, a, 2, SolutionForm::short_form, write_standard_san);
        std::size_t at = 0;
        // The set play comes first, one defence a line.
        if (!full.empty() && full[0].text == "Set play:")
            for (++at; at < full.size() && full[at].indent == 1;) ++at;
        bool first_key_dual = false;
        for (std::size_t k = 0; k < a.keys.size(); ++k) {
            ASSERT_LT(at, full.size());
            EXPECT_EQ(full[at++].indent, 0);
            std::size_t defences = 0;
            for (; at < full.size() && full[at].indent == 1; ++at, ++defences)
                if (k == 0 && full[at].text.find(", 2. ") != std::string::npos)
                    first_key_dual = true;
            const UndoRecord undo = make_move(p, a.keys[k]);
            Move replies[move_list_capacity];
            const bool mates = full[at - defences - 1].text.back() == '#';
            EXPECT_EQ(defences,
                      mates ? 0 : static_cast<std::size_t>(legal_moves(p, replies) - replies));
            unmake_move(p, a.keys[k], undo);
        }
        // Then each try, marked "?", with its play.
        std::size_t tries = 0;
        for (; at < full.size(); ++at)
            if (full[at].indent == 0) {
                EXPECT_NE(full[at].text.find('?'), std::string::npos) << full[at].text;
                ++tries;
            }
        EXPECT_EQ(tries, a.tries.size());
        EXPECT_EQ(first_key_dual,
                  std::find(a.themes.begin(), a.themes.end(), "dual") != a.themes.end());
        for (const FormLine& line : short_lines)
            EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const FormLine& f) {
                return f.indent == line.indent && f.text.starts_with(line.text);
            })) << line.text;
    }
}

struct SetPlayRow {
    const char* name;
    const char* fen;
    int depth;
    const char* set_play;  // the full form's set play lines
    const char* themes;    // of the set play
    const char* tries;     // up to three refutations each
};

// Published problems, each checked against Popeye 4.104 (option setplay, try, defence 3,
// variation): the same set play (every Black move with a set mate, every White move that
// mates quickest after it), the same tries and refutations. Their changed, added and missing
// mates follow the definitions; the Mansfield problems match the counts of the Meson
// database but for the Skakbladet one, where the key takes the pawn that made 1... exf4,
// which Meson does not count as a mate removed.
const SetPlayRow set_play_rows[] = {
    {"Bolus, 1910", "8/6Q1/1K1N4/2ppn2B/3k4/5P2/N1P3b1/4B1b1 w - -", 2,
     "1... c4 2. Nf5#\n1... Ke3 2. Qxe5#\n1... Bxf3 2. Qxg1#\n1... Bh3 2. Qxg1#\n1... Bf1 2. "
     "Qxg1#\n1... Bh1 2. Qxg1#\n1... Be3 2. Bc3#\n1... Bf2 2. Bxf2#\n1... Bh2 2. Bf2#\n",
     "setPlay completeBlock changedMate",
     "f4? Ke3!, c3+? Kd3!, Ke3!, Ka7? c4!, Kb7? c4!, Kc7? c4!, Ka6? Bf1+!, Kb5? Bf1+!, Nb5+? Kc4!, "
     "Nf5+? Kc4!, Nb4? cxb4!, Bf2!, Bh2!, Nc3? Bf2!, Bh2!, Nc1? Bf2!, Bh2!, Be8? Ke3!, Bf7? Ke3!, "
     "Ba5? Ke3!, Bf2!, Bh2!, Bb4? cxb4!, Ke3!, Bh4? Ke3!, Be3!, Bc3+? Ke3!, Bg3? Ke3!, Bd2? Bf2!, "
     "Bh2!, Bf2+? Bxf2!, Qf6? Bxf3!, Qh6? Nd7+!, Nc4+!, Qxe5+? Kxe5!, Qg5? Nd7+!, Nc4+!, Qg4+? "
     "Ke3!, Nxg4!"},
    {"Mansfield, British Chess Magazine 1915", "8/7B/K3Q3/4pq2/1P1p4/bR6/1B6/NkN4R w - -", 2,
     "1... Bxb4 2. Bxd4# [discoveredCheck], 2. Bc3# [discoveredCheck]\n1... Qd3+ 2. Bxd3#\n1... "
     "Qc2 2. Bxc2#\n",
     "setPlay changedMate addedMate missingMate",
     "Nd3+? Qf1!, Na2+? Kxa2!, Ne2+? Ka2!, Rxa3? Qg6!, Rc3? Kxb2!, Qg6!, Re3? Qg6!, Rf3? Qg6!, "
     "Rbh3? Qg6!, Bxf5+? e4!, Bxd4+? Bb2!, Bxa3+? Kxa1!, Bc3+? Bb2!, Qxf5+? e4!"},
    {"Mansfield, 2nd Prize British Chess Magazine 1922",
     "6K1/6p1/7b/4Pk2/2Q2n1P/2B3R1/5nP1/5R2 w - -", 2,
     "1... Ne6 2. Qg4#\n1... Ng6 2. Qg4#\n1... Nd5 2. Qg4#\n1... Nh5 2. Qg4#\n1... N4d3 2. "
     "Qg4#\n1... N4h3 2. Qg4#\n1... Ne2 2. Qg4#\n1... Nxg2 2. Qg4#\n1... Ne4 2. Qc8#\n1... Bg5 2. "
     "Rxg5#\n",
     "setPlay changedMate addedMate",
     "Kf7? g6!, g5!, Rxg7? Ng4!, Bxg7!, Rg5+? Bxg5!, Rxf2? g6!, g5!, Qc8+? Ke4!, Ne6!, Qf7+? Ke4!, "
     "Qe6+? Kxe6!, Ke4!, Nxe6!, Qe4+? Ke6!, Kxe4!, Nxe4!, Qxf4+? Kxf4!, Bxf4!, Qd3+? Ke6!, N4xd3!, "
     "N2xd3!"},
    {"Mansfield, Grantham Journal 1926", "2B2n2/4prrb/2k2bqR/P1p3pp/P7/5NB1/QpR1NK2/8 w - -", 2,
     "1... c4 2. Qxc4#\n1... Nd7 2. Qe6#\n1... Ne6 2. Qxe6#\n1... Bd4+ 2. Nxd4#\n1... Qf5 2. "
     "Nd4#\n",
     "setPlay addedMate missingMate",
     "Ne5+? Kc7!, Kd6!, Bxe5+!, Nfd4+? Bxd4+!, Ned4+? Bxd4+!, Rxc5+? Kxc5!, Bb7+? Kxb7!, Kd7!, "
     "Bd7+? Kb7!, Kxd7!, Nxd7!, Qe6+? Nxe6!, Qd5+? Kxd5!"},
    {"Mansfield, British Chess Magazine 1927", "2R5/8/5K2/2PkN3/2rbrp2/4P3/6B1/1b1Q4 w - -", 2,
     "1... Rxc5 2. Rd8#, 2. Qxd4#\n1... Rc3 2. Qxd4#\n1... Rc2 2. Qxd4#\n1... Rc1 2. Qxd4#\n",
     "setPlay addedMate missingMate",
     "exd4? Rxd4!, Rd8+? Kxc5!, Bxe4+? Bxe4!, Bh3? Rxe5!, Rxe3!, Qa4? Rxa4!, Bxe5+!, Qxd4+? Rxd4!, "
     "Qg4? Bxe5+!, Qb3? Bxc5!, Bxe5+!, Qd3? Bxd3!"},
    {"Mansfield, 2nd Prize Skakbladet 1967", "2K5/p2N1Q2/P2pP3/1P1kpqR1/1Pp1RP2/2p5/2P3B1/8 w - -",
     2,
     "1... exf4 2. e7# [discoveredCheck], 2. Nf6#, 2. Rxf5#, 2. Rxf4# [discoveredCheck], 2. "
     "Qxf5#\n1... Qh7 2. Nf6#\n1... Qf6 2. Nxf6#\n1... Qxg5 2. e7# [discoveredCheck]\n1... Qxf4 2. "
     "Rxf4# [discoveredCheck]\n1... Qg4 2. Nf6#\n1... Qh3 2. Nf6#\n",
     "setPlay changedMate addedMate missingMate",
     "e7+? Qxf7!, Qe6!, Kb8? Qxf7!, Qg6!, Qxe4!, Kd8? Qxf7!, Qg6!, Qxe4!, Kb7? Qxf7!, Qg6!, Qxe4!, "
     "Kc7? Qxf7!, Qg6!, Qxe4!, Nf8? Qxf7!, Qh7!, Qxe4!, Nb6+? axb6!, Nf6+? Qxf6!, Nc5? Qxf7!, "
     "Qh7!, Qxe4!, Rxf5? stalemate, Rxe5+? Kd4!, Rxc4+? Kxc4!, Rd4+? Kxd4!, Re3+? e4!, Kd4!, Qe4!, "
     "Re2+? e4!, Kd4!, Qe4!, Re1+? Kd4!, Qxf5? stalemate"},
    {"Mansfield, 4th Prize Stella Polaris 1968", "r1BNQn2/1q6/2P4p/1k2N3/bP5R/2P5/8/R5BK w - -", 2,
     "1... Qxc6+ 2. Qxc6#\n", "setPlay changedMate addedMate",
     "cxb7+? Nd7!, c4+? Kxb4!, Nxb7? Ka6!, Rxc8!, Qxf8? Qxc6+!, Qd7? Nxd7!, Qxd7!, Qf7? Qxf7!, "
     "Qxc6+!, Qe6? Nxe6!, Bb3!, Qf7!"},
    {"Morphy", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2,
     "1... Bc7 2. Rxa7#\n1... Bd6 2. Rxa7#\n1... Be5 2. Rxa7#\n1... Bf4 2. Rxa7#\n1... Bg3 2. "
     "Rxa7#\n1... Bh2 2. Rxa7#\n",
     "setPlay", "Rxa7+? Bxa7!, Ra5? a6!, Ra4? a6!, a5!, Ra3? a6!, a5!, Ra2? a6!, a5!"},
    {"Loyd, Chess Monthly 1860, mate in 3", "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -", 3,
     "1... Ba2 2. Nbxc2# [pureMate], 2. Ndxc2#\n", "setPlay addedMate",
     "Nbxc2+? Ka2!, Bxc2!, Nf5? Bf8!, Bg5!, Bf4!, Nb3+? cxb3!, Nf3? Bf8!, Bg7!, Bf4!, Ndxc2+? "
     "Bxc2!"},
    {"Rutberg, mate in 3", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3,
     "1... Qc7 2. Rxc7+\n  2... Ka8 3. Rd8# [pureMate], 3. Qc8#\n  2... Kb8 3. Qc8#\n",
     "setPlay addedMate",
     "Ka2? Ka8!, Kb8!, Qxd7!, Rxb7+? Kxb7!, Rc7? Kb8!, Qxc7!, Re7? Qxe7!, Rf7? Qxf7!, Rg7? Qxg7+!, "
     "Rh7? Qxh7!, Ra6+? Kxa6!, Rc6? Ka8!, Kb8!, Re6? Qc7!, Qxd7!, Rg6? Ka8!, Kb8!, Rh6? Ka8!, "
     "Kb8!, Qe6? h3!, Ka8!, Kb8!, Qf5? Ka8!, Kb8!, Qxd7!, Qxh4? Ka8!, Kb8!, Qxd7!, Qa3+? Kb8!, "
     "Qb3? Qxd7!, Qc3? Ka8!, Kb8!, Qxd7!, Qe3+? Ka8!, Kb8!, Qf3? Qxd7!, Qg2? Qxd7!, Qh1? Qxd7!"},
};

TEST(SolutionForms, SetPlayAndTriesOfPublishedProblems) {
    const std::vector<std::string> set_themes = {"setPlay", "completeBlock", "changedMate",
                                                 "addedMate", "missingMate"};
    for (const SetPlayRow& row : set_play_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const ProblemAnalysis a = analyse_problem(p, row.depth, true);
        std::string set_play;
        bool in_set = false;
        for (const FormLine& line :
             solution_form(p, a, row.depth, SolutionForm::full_form, write_standard_san)) {
            if (line.indent == 0)
                in_set = line.text == "Set play:";
            else if (in_set)
                set_play += std::string(2 * (line.indent - 1), ' ') + line.text + "\n";
        }
        EXPECT_EQ(set_play, row.set_play);
        std::string themes;
        for (const std::string& t : a.themes)
            if (std::find(set_themes.begin(), set_themes.end(), t) != set_themes.end())
                themes += (themes.empty() ? "" : " ") + t;
        EXPECT_EQ(themes, row.themes);
        std::string tries;
        for (const Try& t : a.tries)
            tries += (tries.empty() ? "" : ", ") + try_text(p, t, write_standard_san);
        EXPECT_EQ(tries, row.tries);
    }
}

}  // namespace
