#include "problem/solution_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/directmate.h"
#include "tests/support/board.h"
#include "tests/support/problems.h"

namespace {

bool has(const std::vector<std::string>& themes, const char* theme) {
    return std::find(themes.begin(), themes.end(), theme) != themes.end();
}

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
    // being guarded twice. After the key both flights are met by the same mate: one line.
    {"full: the mate themes of each mate", "6k1/8/8/6K1/8/8/8/3Q4 w - -", 2,
     SolutionForm::full_form,
     "1. Kg6! (2. Qd8#)\n"
     "  1... K~ 2. Qd8# [pureMate modelMate idealMate]\n"
     "1. Kf6? zz\n"
     "  1... Kf8 2. Qd8#\n"
     "  1... Kh8!\n"
     "  1... Kh7!\n"
     "1. Kh6? zz\n"
     "  1... Kh8 2. Qd8# [pureMate modelMate idealMate]\n"
     "  1... Kf8!\n"
     "  1... Kf7!\n"
     "1. Qd8+?\n"
     "  1... Kf7!\n"
     "  1... Kg7!\n"
     "  1... Kh7!\n"
     "1. Qd7? zz\n"
     "  1... Kf8!\n"
     "  1... Kh8!\n"
     "1. Qh5? zz\n"
     "  1... Kf8!\n"
     "  1... Kg7!\n"
     "1. Qd4? zz\n"
     "  1... Kf8!\n"
     "  1... Kf7!\n"
     "  1... Kh7!\n"
     "1. Qf3? zz\n"
     "  1... Kh8!\n"
     "  1... Kg7!\n"
     "  1... Kh7!\n"
     "1. Qa1? zz\n"
     "  1... Kf8!\n"
     "  1... Kf7!\n"
     "  1... Kh7!\n"
     "1. Qf1? zz\n"
     "  1... Kh8!\n"
     "  1... Kg7!\n"
     "  1... Kh7!\n"
     "1. Qh1? zz\n"
     "  1... Kf8!\n"
     "  1... Kf7!\n"
     "  1... Kg7!\n"},
    {"short: checking keys unmarked; a defence that adds a mate shows the new one first; one "
     "that refutes the try Bd4 shows although the threat still mates",
     "r5k1/8/1B3Q2/8/1R6/8/8/1n5K w - -", 2, SolutionForm::short_form,
     "1. Rg4+!\n"
     "  1... Kh7 2. Qg7#\n"
     "1. Rh4! (2. Rh8#)\n"
     "  1... Rf8 2. Qg6#\n"
     "  1... Ra7 2. Rh8# (refutes 1. Bd4?)\n"
     "1. Qg6+!\n"
     "  1... Kf8 2. Bc5#\n"
     "  1... Kh8 2. Rh4#\n"},
    {"zugzwang: every defence, in the short form too; the bishop's six moves as one",
     "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2, SolutionForm::short_form,
     "1. Ra6! zz\n"
     "  1... bxa6 2. b7#\n"
     "  1... B~ 2. Rxa7#\n"},
    {"Black to move: its key reads 1..., White's replies 2., Black's answer on their line "
     "unnumbered",
     "r7/8/8/8/8/1p6/PP6/KBk5 b - -", 2, SolutionForm::short_form,
     "1... Ra3! zz\n"
     "  2. bxa3 b2#\n"
     "  2. B~ Rxa2#\n"},
    {"random moves in the short form: the knight move that allows the threat is written too, "
     "so that N~ means every other one",
     "8/8/8/1Q6/3B4/2K2np1/8/2k5 w - -", 2, SolutionForm::short_form,
     "1. Qd3! (2. Qc2#)\n"
     "  1... N~ 2. Be3#\n"
     "  1... Nxd4 2. Qf1#\n"
     "  1... Nd2 2. Qc2#\n"
     "1. Qe2! (2. Qc2#)\n"
     "  1... Kb1 2. Qb2#\n"
     "  1... N~ 2. Qe1#\n"
     "  1... Ne1 2. Qxe1#\n"
     "1. Qf1+!\n"
     "  1... Ne1 2. Qxe1#\n"},
    {"random moves in the full form: a pawn by its square, a knight by its square beside "
     "another; a man with one move keeps it; the king's two moves apart, one mate being pure",
     "1k6/p7/2p4Q/8/8/7n/K7/4n1R1 w - -", 2, SolutionForm::full_form,
     "1. Rg7! (2. Qh8#)\n"
     "  1... a7~ 2. Qh8# [pureMate modelMate]\n"
     "  1... c5 2. Qh8#\n"
     "  1... Ka8 2. Qh8#\n"
     "  1... Kc8 2. Qh8# [pureMate modelMate]\n"
     "  1... Nh3~ 2. Qh8#\n"
     "  1... Ne1~ 2. Qh8#\n"
     "1. Rg8+?\n"
     "  1... Kb7!\n"
     "  1... Kc7!\n"
     "1. Qf8+?\n"
     "  1... Kb7!\n"
     "  1... Kc7!\n"
     "1. Qh8+?\n"
     "  1... Kb7!\n"
     "  1... Kc7!\n"
     "1. Qh7? (2. Rg8#)\n"
     "  1... a7~ 2. Rg8# [pureMate modelMate]\n"
     "  1... c5 2. Rg8#\n"
     "  1... Ka8 2. Rg8#\n"
     "  1... Kc8 2. Rg8# [pureMate modelMate]\n"
     "  1... Nf4 2. Rg8#\n"
     "  1... Nf2 2. Rg8#\n"
     "  1... Nd3 2. Rg8#\n"
     "  1... Nf3 2. Rg8#\n"
     "  1... Nc2 2. Rg8#\n"
     "  1... Ng5!\n"
     "  1... Nxg1!\n"
     "  1... Ng2!\n"
     "1. Qd6+?\n"
     "  1... Ka8!\n"
     "  1... Kc8!\n"
     "  1... Kb7!\n"},
    {"short threat: a mate in 1 within a mate in 3; the line runs to its mate",
     "8/8/2Q5/8/1k4K1/1p6/R7/r7 w - -", 3, SolutionForm::short_form,
     "1. Rxa1! (2. Ra4#; short threat)\n"
     "  1... b2 2. Ra4+\n"
     "    2... Kb3 3. Qc4#\n"},
    {"checking threat; White's second move carries its own threat",
     "2K5/3p1Q2/8/3r4/1k6/6R1/8/8 w - -", 3, SolutionForm::short_form,
     "1. Qxd5! (2. Rb3+; checking threat)\n"
     "  threat 2. Rb3+\n"
     "    2... Ka4 3. Qb5#\n"
     "  1... Ka4 2. Qc5 (3. Ra3#)\n"},
    {"a two-move threat is played out to its mates; random moves deeper down too",
     "4R3/7Q/8/8/4K3/8/1n3k2/8 w - -", 3, SolutionForm::short_form,
     "1. Rg8! (2. Qh2+, 2. Qh1)\n"
     "  threat 2. Qh2+\n"
     "    2... K~ 3. Rg1#\n"
     "  1... Ke2 2. Rg2+\n"
     "    2... K~ 3. Qh1#\n"
     "  1... Ke1 2. Rg2 (3. Qh1#)\n"
     "  1... N~ 2. Qh2+\n"
     "    2... K~ 3. Rg1#\n"
     "1. Qh2+!\n"
     "  1... Ke1 2. Rg8 (3. Rg1#)\n"
     "  1... Kf1 2. Kf3 (3. Qf2#, 3. Qg2#, 3. Qh1#)\n"
     "    2... Nd3 3. Qg2#\n"
     "    2... Nd1 3. Qg2#\n"},
    // Bolus, 1910: the set 1... c4 2. Nf5# becomes 2. Qa7#; the other set mates stay and go
    // unwritten above the key.
    {"short: the set play the key changes", "8/6Q1/1K1N4/2ppn2B/3k4/5P2/N1P3b1/4B1b1 w - -", 2,
     SolutionForm::short_form,
     "Set play:\n"
     "  1... c4 2. Nf5#\n"
     "1. Ka5! zz\n"
     "  1... c4 2. Qa7#\n"
     "  1... Ke3 2. Qxe5#\n"
     "  1... Bg2~ 2. Qxg1#\n"
     "  1... Be3 2. Bc3#\n"
     "  1... Bf2 2. Bxf2#\n"
     "  1... Bh2 2. Bf2#\n"},
    // Mansfield, 2nd Prize British Chess Magazine 1922: the two changed mates (Qg4 to g4 after
    // Nxg6, Qc8 to Qe6 after Ne4), as the Meson database counts them.
    {"short: two changed mates", "6K1/6p1/7b/4Pk2/2Q2n1P/2B3R1/5nP1/5R2 w - -", 2,
     SolutionForm::short_form,
     "Set play:\n"
     "  1... Ng6 2. Qg4#\n"
     "  1... Ne4 2. Qc8#\n"
     "1. Rg6! zz\n"
     "  1... Kxg6 2. Qf7#\n"
     "  1... Nf4~ 2. Qg4#\n"
     "  1... Nxg6 2. g4#\n"
     "  1... Ne4 2. Qe6#\n"
     "  1... Nf2~ 2. Qd3#\n"
     "  1... N2d3 2. Qxd3#\n"
     "  1... Bg5 2. Rxg5#\n"},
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

// How many times the defence lines name each legal reply of p (Black to move after a key):
// "1... Nf3 2. ..." names Nf3; "1... N~", "1... Nh3~" and "1... a7~" every move of that man
// that no other line names.
std::vector<int> named_replies(Position& p, const std::vector<std::string>& lines) {
    Move replies[move_list_capacity];
    const std::vector<Move> legal(replies, legal_moves(p, replies));
    std::vector<int> named(legal.size());
    std::vector<std::string> texts;
    for (Move m : legal) texts.push_back(write_standard_san(m, p));
    std::vector<int> random_men;
    for (const std::string& line : lines) {
        const std::size_t begin = line.find(' ') + 1;
        const std::string move = line.substr(begin, line.find(' ', begin) - begin);
        if (move.back() != '~') {
            for (std::size_t i = 0; i < legal.size(); ++i) named[i] += texts[i] == move;
            continue;
        }
        const std::string man = move.substr(0, move.size() - 1);
        int from = -1;
        if (man.size() == 1) {
            const int kind = static_cast<int>(std::string_view("  RNBQK").find(man[0]));
            for (int s = 0; s < 64; ++s)
                if (p.board[s] == -kind) from = s;
        } else {
            from = square_at(man.substr(man.size() - 2));
        }
        random_men.push_back(from);
    }
    for (int from : random_men)
        for (std::size_t i = 0; i < legal.size(); ++i)
            if (move_from(legal[i]) == from && named[i] == 0) named[i] = 1;
    return named;
}

// On fixed-seed mates in 2: the full form names every legal defence of each key exactly once
// (a man's moves answered alike as one "~"), shows a dual in its lines exactly when the
// analysis names the theme, and the short form names each defence at most once, and a man
// it writes as "~" wholly; its other lines are full lines cut before the other mates.
TEST(SolutionForms, FormsAgreeWithTheAnalysis) {
    const std::vector<Problem> problems = accepted_problems(2, problem_material(2), 60, 11);
    ASSERT_EQ(problems.size(), 60u);
    int random_lines = 0;
    for (const Problem& problem : problems) {
        SCOPED_TRACE(problem.board_text);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(problem.board_text, p, error)) << error;
        const ProblemAnalysis a = analyse_problem(p, 2, true);
        bool first_key_dual = false;
        for (const SolutionForm form : {SolutionForm::full_form, SolutionForm::short_form}) {
            const std::vector<FormLine> lines = solution_form(p, a, 2, form, write_standard_san);
            std::size_t at = 0;
            // Both start with the set play, one defence a line (the short form only those
            // that the key changes, with a theme to show it).
            if (!lines.empty() && lines[0].text == "Set play:") {
                if (form == SolutionForm::short_form) {
                    EXPECT_TRUE(has(a.themes, "changedMate"));
                }
                for (++at; at < lines.size() && lines[at].indent == 1;) ++at;
            }
            for (std::size_t k = 0; k < a.keys.size(); ++k) {
                ASSERT_LT(at, lines.size());
                EXPECT_EQ(lines[at].indent, 0);
                const bool mates = lines[at++].text.back() == '#';
                std::vector<std::string> defences;
                for (; at < lines.size() && lines[at].indent == 1; ++at) {
                    defences.push_back(lines[at].text);
                    random_lines += lines[at].text.find("~ ") != std::string::npos;
                    if (form == SolutionForm::full_form && k == 0 &&
                        lines[at].text.find(", 2. ") != std::string::npos)
                        first_key_dual = true;
                }
                const UndoRecord undo = make_move(p, a.keys[k]);
                const std::vector<int> named = named_replies(p, defences);
                unmake_move(p, a.keys[k], undo);
                for (const int times : named)
                    EXPECT_EQ(times, form == SolutionForm::short_form ? std::min(times, 1)
                                     : mates                          ? 0
                                                                      : 1);
            }
            // Then, in the full form, each try, marked "?", with its play.
            std::size_t tries = 0;
            for (; form == SolutionForm::full_form && at < lines.size(); ++at)
                if (lines[at].indent == 0) {
                    EXPECT_NE(lines[at].text.find('?'), std::string::npos) << lines[at].text;
                    ++tries;
                }
            if (form == SolutionForm::full_form) {
                EXPECT_EQ(tries, a.tries.size());
            }
            EXPECT_EQ(at, lines.size());
        }
        EXPECT_EQ(first_key_dual,
                  std::find(a.themes.begin(), a.themes.end(), "dual") != a.themes.end());
        const std::vector<FormLine> full =
            solution_form(p, a, 2, SolutionForm::full_form, write_standard_san);
        for (const FormLine& line :
             solution_form(p, a, 2, SolutionForm::short_form, write_standard_san)) {
            if (line.text.find("~ ") != std::string::npos) continue;
            const std::string text = line.text.substr(0, line.text.find(" (refutes "));
            EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const FormLine& f) {
                return f.indent == line.indent && f.text.starts_with(text);
            })) << line.text;
        }
    }
    EXPECT_GT(random_lines, 0);
}

struct SetPlayRow {
    const char* name;
    const char* fen;
    int depth;
    const char* set_play;  // each Black move with a set mate, and every quickest mate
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
     "1... Bxb4 2. Bxd4#, 2. Bc3#\n1... Qd3+ 2. Bxd3#\n1... Qc2 2. Bxc2#\n",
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
     "1... exf4 2. e7#, 2. Nf6#, 2. Rxf5#, 2. Rxf4#, 2. Qxf5#\n1... Qh7 2. Nf6#\n1... Qf6 2. "
     "Nxf6#\n1... Qxg5 2. e7#\n1... Qxf4 2. Rxf4#\n1... Qg4 2. Nf6#\n1... Qh3 2. Nf6#\n",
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
     "1... Ba2 2. Nbxc2#, 2. Ndxc2#\n", "setPlay addedMate",
     "Nbxc2+? Ka2!, Bxc2!, Nf5? Bf8!, Bg5!, Bf4!, Nb3+? cxb3!, Nf3? Bf8!, Bg7!, Bf4!, Ndxc2+? "
     "Bxc2!"},
    {"Rutberg, mate in 3", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3, "1... Qc7 2. Rxc7+\n",
     "setPlay addedMate",
     "Ka2? Ka8!, Kb8!, Qxd7!, Rxb7+? Kxb7!, Rc7? Kb8!, Qxc7!, Re7? Qxe7!, Rf7? Qxf7!, Rg7? Qxg7+!, "
     "Rh7? Qxh7!, Ra6+? Kxa6!, Rc6? Ka8!, Kb8!, Re6? Qc7!, Qxd7!, Rg6? Ka8!, Kb8!, Rh6? Ka8!, "
     "Kb8!, Qe6? h3!, Ka8!, Kb8!, Qf5? Ka8!, Kb8!, Qxd7!, Qxh4? Ka8!, Kb8!, Qxd7!, Qa3+? Kb8!, "
     "Qb3? Qxd7!, Qc3? Ka8!, Kb8!, Qxd7!, Qe3+? Ka8!, Kb8!, Qf3? Qxd7!, Qg2? Qxd7!, Qh1? Qxd7!"},
};

// The set play as Popeye lists it: each Black move that has a set mate, with every White
// move that mates quickest after it.
std::string set_play_text(Position& p, const ProblemAnalysis& a, int depth) {
    Position pass = p;
    pass.side_to_move = 1 - p.side_to_move;
    pass.ep_square = no_square;
    std::string text;
    // The lines and the short account agree.
    const SolutionMove set = set_play(p, depth);
    EXPECT_EQ(set.next.size(), a.set_moves.size());
    for (std::size_t i = 0; i < set.next.size() && i < a.set_moves.size(); ++i) {
        EXPECT_EQ(set.next[i].move, a.set_moves[i].move);
        EXPECT_EQ(!set.next[i].next.empty(), a.set_moves[i].mated);
    }
    for (const SolutionMove& b : set.next) {
        if (b.next.empty()) continue;
        text += "1... " + write_standard_san(b.move, pass);
        const UndoRecord undo = make_move(pass, b.move);
        std::string mates;
        for (int left = 1; left < depth && mates.empty(); ++left)
            for (const Move m : MoveList(pass))
                if (move_mates_within(pass, m, left))
                    mates += (mates.empty() ? " 2. " : ", 2. ") + write_standard_san(m, pass);
        unmake_move(pass, b.move, undo);
        text += mates + "\n";
    }
    return text;
}

TEST(SolutionForms, SetPlayAndTriesOfPublishedProblems) {
    const std::vector<std::string> set_themes = {"setPlay", "completeBlock", "changedMate",
                                                 "addedMate", "missingMate"};
    for (const SetPlayRow& row : set_play_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const ProblemAnalysis a = analyse_problem(p, row.depth, true);
        const std::string set_play = set_play_text(p, a, row.depth);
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

// A mate in 5 in the full form: every defence of Black's first two moves, then one defence a
// White move, the one that holds out longest, down to the mate; the short form keeps to the
// same cut. A line at indent 3 or 4 is Black's third or fourth move.
TEST(SolutionForms, MatesInFiveFollowOneDefenceFromBlacksThirdMove) {
    for (const char* fen : {"8/6p1/1Q6/8/6K1/8/k7/8 w - -", "2k5/6Q1/2p2p2/8/8/8/2K5/8 w - -"}) {
        SCOPED_TRACE(fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(fen, p, error)) << error;
        const ProblemAnalysis a = analyse_problem(p, 5, true);
        ASSERT_EQ(a.shortest, 5);
        for (const SolutionForm form : {SolutionForm::full_form, SolutionForm::short_form}) {
            const std::vector<FormLine> lines = solution_form(p, a, 5, form, write_standard_san);
            int deepest = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                deepest = std::max(deepest, lines[i].indent);
                if (lines[i].indent < 3) continue;
                // The next line of the same indent must belong to another White move.
                for (std::size_t j = i + 1; j < lines.size() && lines[j].indent >= lines[i].indent;
                     ++j)
                    EXPECT_NE(lines[j].indent, lines[i].indent) << lines[i].text;
            }
            if (form == SolutionForm::full_form) {
                EXPECT_EQ(deepest, 4);
                // The last defence of each line is answered by the mate.
                for (const FormLine& line : lines) {
                    if (line.indent == 4) {
                        EXPECT_NE(line.text.find('#'), std::string::npos) << line.text;
                    }
                }
            }
        }
        // Every defence of the first key is there, as in a mate in 3.
        const std::vector<FormLine> full =
            solution_form(p, a, 5, SolutionForm::full_form, write_standard_san);
        std::size_t first_level = 0;
        for (std::size_t i = 1; i < full.size() && full[i].indent > 0; ++i)
            first_level += full[i].indent == 1;
        const UndoRecord undo = make_move(p, a.keys.front());
        Move replies[move_list_capacity];
        const std::size_t legal = static_cast<std::size_t>(legal_moves(p, replies) - replies);
        unmake_move(p, a.keys.front(), undo);
        EXPECT_EQ(first_level, legal);
    }
}

}  // namespace
