#pragma once

#include <string>
#include <vector>

#include "core/position.h"

// One problem of the page: the position (the solver to move), the mate depth, its themes ("" for
// none) and its solution as the workbook prints it, one entry a line with its indentation.
struct PageProblem {
    Position start{};
    int depth = 0;
    std::string themes;
    struct Line {
        int indent = 0;
        std::string text;
    };
    std::vector<Line> solution;
};

// The problemists' short form of the solution (each key, its threat, the defences that matter),
// in standard SAN, as the workbook prints it by default.
std::vector<PageProblem::Line> short_solution(const Position& start, int depth);

enum class PagePaper { a4, letter };

struct PageLayout {
    std::string title;   // "" for the count of problems and their depths
    bool themes = true;  // each problem's themes under its caption
    int per_page = 6;    // diagrams a printed page, 1 to 20
    PagePaper paper = PagePaper::a4;
};

// One self-contained HTML document in which every problem is a board the reader plays: a right
// move is answered by the defence the solving model plays, a wrong one by its refutation, which
// is then taken back. The document holds, for every position the reader can reach, each legal
// move of the solver with the model's verdict, so its script looks answers up and computes no
// chess. The board's script, styles and pieces are inlined: the page loads nothing else and
// its content security policy forbids it to.
//
// What scripts and tests rely on: each problem is an element of class "problem" whose data-fen
// is the full FEN of its board at every moment, holding an element with role "status" that says
// what happened (the moves in standard SAN, "Solved" at the mate); the pieces a promotion may
// give are buttons with data-piece "q", "r", "b" and "n". Printed, the page shows the diagrams
// in their start positions, layout.per_page a page, and the solutions after them.
std::string write_web_page(const std::vector<PageProblem>& problems, const PageLayout& layout);
