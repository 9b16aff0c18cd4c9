#pragma once

#include <cstddef>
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
    // The record add would write, made ahead of its place on any thread (it only reads the
    // settings, which must stay as they are meanwhile): the text, and where its running number
    // goes. False where add alone can write it (Popeye, html).
    bool prepare(const Problem& problem, const ProblemAnalysis* analysis, std::string& record,
                 std::size_t& number_at) const;
    // The next problem from what prepare made of it.
    void add_prepared(const std::string& record, std::size_t number_at);
    // A write to standard output failed; nothing reads what would follow.
    bool failed() const { return write_failed_; }
    // Writes the file, or flushes standard output; false with error set.
    bool finish(std::string& error);

  private:
    void put(const char* text, std::size_t size);

    bool pgn_;
    int depth_;
    bool to_file_;
    std::string path_;
    bool plain_ = true;
    MoveWriter write_ = write_system_move;
    bool themes_ = false;
    bool popeye_ = false;
    bool web_ = false;
    // What writing changes, on cache lines of its own: prepare reads the settings above on
    // other threads for every record while this thread adds the records.
    alignas(64) int written_ = 0;
    bool write_failed_ = false;
    std::vector<PageProblem> page_problems_;
    std::string records_;  // what goes into the file, kept for the rename at the end
};
