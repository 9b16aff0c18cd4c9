#pragma once

#include <string>
#include <vector>

#include "notation/problem.h"
#include "notation/system_notation.h"
#include "web/web_page.h"

struct ProblemAnalysis;

// Where generate and merge put their problems: EPD lines or PGN games numbered from 1, on
// standard output as they come or into a file written when the run is over.
class ProblemOutput {
  public:
    // path empty and to_file false: standard output.
    ProblemOutput(bool pgn, int depth, bool to_file, std::string path);

    // From now on: EPD key moves in write's notation and, with themes, the themes and threat
    // (c1, c2) from the ProblemAnalysis each problem carries, or a Themes tag in PGN. The
    // records are the plain ones while write is write_system_move and themes is off.
    void analysed(MoveWriter write, bool themes);

    // From now on: each problem as a Popeye input problem (BeginProblem first, NextProblem
    // between them, EndProblem after the last), its keys and themes as remarks.
    void as_popeye() { popeye_ = true; }

    // From now on: the problems as one HTML page on which each is played (web/web_page.h),
    // written when the run is over, also to standard output; the themes with analysed's themes.
    void as_web_page() { web_ = true; }

    // analysis: what the candidate check worked out, if anything.
    void add(const Problem& problem, const ProblemAnalysis* analysis = nullptr);
    // A write to standard output failed; nothing reads what would follow.
    bool failed() const { return write_failed_; }
    // Writes the file, or flushes standard output; false with error set.
    bool finish(std::string& error);

  private:
    bool pgn_;
    int depth_;
    bool to_file_;
    std::string path_;
    int written_ = 0;
    bool write_failed_ = false;
    bool plain_ = true;
    MoveWriter write_ = write_system_move;
    bool themes_ = false;
    bool popeye_ = false;
    bool web_ = false;
    std::vector<PageProblem> page_problems_;
    std::string records_;  // what goes into the file, kept for the rename at the end
};
