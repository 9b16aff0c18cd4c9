#include "cli/problem_output.h"

#include <cstdio>

#include "notation/epd.h"
#include "notation/fen.h"
#include "notation/pgn.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "notation/text_file.h"
#include "problem/analysis.h"
#include "problem/problem_game.h"
#include "problem/solution_lines.h"

namespace {

// A problem's EPD record with the key moves in write's notation and, when analysis is given,
// its analysis operations.
std::string analysed_epd_record(const Problem& problem, int depth, int number, MoveWriter write,
                                const ProblemAnalysis* analysis) {
    Position p;
    std::string error;
    if (!read_fen(problem.board_text, p, error)) return epd_record(problem, depth, number);
    Problem written = problem;
    written.key_moves = moves_text(p, moves_by_text(p, problem.key_moves), write);
    std::string text = epd_record(written, depth, number);
    if (analysis) text.insert(text.rfind(" id \""), epd_operations(p, *analysis, write));
    return text;
}

// A problem as a Popeye input problem, its keys in standard SAN.
std::string popeye_record(const Problem& problem, int depth, int number,
                          const ProblemAnalysis* analysis) {
    Position p;
    std::string error;
    if (!read_fen(problem.board_text, p, error)) return {};
    std::string text = write_popeye_problem(
        p, depth, number == 1,
        "Mate in " + std::to_string(depth) + " Test " + std::to_string(number),
        moves_text(p, moves_by_text(p, problem.key_moves), write_standard_san));
    if (analysis) text += popeye_remark("Themes " + themes_text(*analysis));
    return text;
}

}  // namespace

ProblemOutput::ProblemOutput(bool pgn, int depth, bool to_file, std::string path)
    : pgn_(pgn), depth_(depth), to_file_(to_file), path_(std::move(path)) {}

void ProblemOutput::analysed(MoveWriter write, bool themes) {
    write_ = write;
    themes_ = themes;
    plain_ = write == static_cast<MoveWriter>(write_system_move) && !themes;
}

// Working out a game's solution takes milliseconds at depth 3; done here, as each problem
// comes in, it overlaps the search threads' work instead of following the run.
void ProblemOutput::add(const Problem& problem, const ProblemAnalysis* analysis) {
    ++written_;
    const ProblemAnalysis* a = themes_ ? analysis : nullptr;
    std::string text;
    if (web_) {
        PageProblem page_problem;
        std::string error;
        if (!read_fen(problem.board_text, page_problem.start, error)) return;
        page_problem.depth = depth_;
        if (a) page_problem.themes = themes_text(*a);
        page_problem.solution = short_solution(page_problem.start, depth_);
        page_problems_.push_back(std::move(page_problem));
        return;
    }
    if (popeye_)
        text = popeye_record(problem, depth_, written_, a);
    else if (pgn_)
        text = write_problem_pgn(problem.board_text, depth_, written_, a ? themes_text(*a) : "");
    else if (plain_)
        text = epd_record(problem, depth_, written_);
    else
        text = analysed_epd_record(problem, depth_, written_, write_, a);
    if (to_file_)
        records_ += text;
    else if (std::fputs(text.c_str(), stdout) == EOF)
        write_failed_ = true;
}

bool ProblemOutput::finish(std::string& error) {
    if (web_) {
        records_ = write_web_page(page_problems_, PageLayout{});
        if (!to_file_ && std::fputs(records_.c_str(), stdout) == EOF) write_failed_ = true;
    }
    if (popeye_ && written_ > 0) {
        if (to_file_)
            records_ += popeye_end;
        else if (std::fputs(popeye_end, stdout) == EOF)
            write_failed_ = true;
    }
    if (to_file_) {
        const bool saved = save_text_file(path_, records_, error);
        if (!saved) error += " (" + path_ + ")";
        return saved;
    }
    if (write_failed_ || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        error = "cannot write the output";
        return false;
    }
    return true;
}
