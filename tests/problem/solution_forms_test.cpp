#include "problem/solution_forms.h"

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
    {"full: every defence, both mates after the flight", "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -", 2,
     SolutionForm::full_form,
     "1. Rg7! (2. Qc8#)\n"
     "  1... d3 2. Qc8#\n"
     "  1... h2 2. Qc8#\n"
     "  1... Kd8 2. Qf8#, 2. Qd7#\n"},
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
     SolutionForm::full_form, "1. c8=Q#\n1. c8=R#\n"},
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
        EXPECT_EQ(at, full.size());
        EXPECT_EQ(first_key_dual,
                  std::find(a.themes.begin(), a.themes.end(), "dual") != a.themes.end());
        for (const FormLine& line : short_lines)
            EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const FormLine& f) {
                return f.indent == line.indent && f.text.starts_with(line.text);
            })) << line.text;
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
