#include "cli/problem_output.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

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

// Records are made with the number 0 and their number put in its place: the id ends in the
// number, a PGN game has it as its Round.
bool ProblemOutput::prepare(const Problem& problem, const ProblemAnalysis* analysis,
                            std::string& record, std::size_t& number_at) const {
    if (web_ || popeye_) return false;
    const ProblemAnalysis* a = themes_ ? analysis : nullptr;
    std::size_t at = std::string::npos;
    if (pgn_) {
        record = write_problem_pgn(problem.board_text, depth_, 0, a ? themes_text(*a) : "");
        constexpr std::string_view round = "[Round \"0\"]";
        at = record.find(round);
        if (at != std::string::npos && record.find(round, at + 1) == std::string::npos)
            at += round.size() - 3;
        else
            at = std::string::npos;
    } else if (plain_) {
        // epd_record's text, put together without formatting it twice.
        record.reserve(problem.board_text.size() + problem.key_moves.size() + 40);
        record.assign(problem.board_text).append(" bm ").append(problem.key_moves);
        record.append("; id \"Mate in ").append(std::to_string(depth_)).append(" Test 0\";\n");
        at = record.size() - 4;
    } else {
        record = analysed_epd_record(problem, depth_, 0, write_, a);
        if (record.ends_with(" Test 0\";\n")) at = record.size() - 4;
    }
    if (at == std::string::npos) return false;
    record.erase(at, 1);
    number_at = at;
    return true;
}

void ProblemOutput::put(const char* text, std::size_t size) {
    if (to_file_)
        records_.append(text, size);
    else if (std::fwrite(text, 1, size, stdout) != size)
        write_failed_ = true;
}

void ProblemOutput::add_prepared(const std::string& record, std::size_t number_at) {
    ++written_;
    // Put together here and written at once: on mates in 1 this thread writes about a
    // million records a second, and each write has its own cost.
    char text[512];
    if (record.size() + 16 > sizeof text) {
        char number[16];
        const auto end = std::to_chars(number, number + sizeof number, written_).ptr;
        put(record.data(), number_at);
        put(number, static_cast<std::size_t>(end - number));
        put(record.data() + number_at, record.size() - number_at);
        return;
    }
    std::memcpy(text, record.data(), number_at);
    char* at = std::to_chars(text + number_at, text + sizeof text, written_).ptr;
    std::memcpy(at, record.data() + number_at, record.size() - number_at);
    put(text, static_cast<std::size_t>(at - text) + record.size() - number_at);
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
