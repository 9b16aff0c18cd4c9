#pragma once

#include <QByteArray>
#include <string>
#include <vector>

#include "core/position.h"

// One problem of a workbook: the position (the mating side to move), the mate depth of its
// caption and its themes ("" for none).
struct WorkbookProblem {
    Position start{};
    int depth = 0;
    std::string themes;
};

// Reads a line as read_stated_problem does (problem/epd_claims.h): the position, the depth of
// its caption and its themes; false with error set as it refuses the line.
bool read_workbook_problem(const std::string& line, WorkbookProblem& problem, std::string& error);

// The problem for a board text the dialog lists, accepted as a mate in exactly depth; false
// with error set when the text is no position.
bool workbook_problem_from_board(const std::string& board_text, int depth, WorkbookProblem& problem,
                                 std::string& error);

enum class Paper { a4, letter };
enum class SolutionDetail {
    main_lines,  // the problemists' short form: each key, its threat, the defences that matter
    every_line,  // the full form: every key with its threat or zz, every defence, every mate
};

struct WorkbookLayout {
    int per_page = 6;
    Paper paper = Paper::a4;
    SolutionDetail solutions = SolutionDetail::main_lines;
    std::string title;       // "" for the count of problems and their depths
    bool themes = true;      // each problem's themes under its caption
    bool side_marks = true;  // the side to move's mark beside each board
    bool counts = false;     // a line "#N (white men+black men)" under each caption
};

constexpr int workbook_max_per_page = 20;

// The solution of one problem as the workbook prints it, in standard SAN: one entry per line,
// each with its depth of indentation (0 for a key). Every key is marked with "!".
struct SolutionLine {
    int indent = 0;
    std::string text;
};
std::vector<SolutionLine> workbook_solution(const WorkbookProblem& problem, SolutionDetail detail);

// The workbook as a PDF document: a title, the problems as diagrams in a grid of
// layout.per_page (1 to workbook_max_per_page) a page, numbered from 1 in order and captioned
// "White to move, mate in N" with the count and the themes below as the layout asks, then the
// solutions under the same numbers. Every caption is whole: text shrinks (and themes wrap) to
// fit its cell, and themes that cannot fit are left out for that page size. Text is kept as
// text. Needs a QGuiApplication (ensure_drawing_application).
QByteArray write_workbook(const std::vector<WorkbookProblem>& problems,
                          const WorkbookLayout& layout);
