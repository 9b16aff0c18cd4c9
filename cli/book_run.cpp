#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/paper_commands.h"
#include "notation/text_file.h"
#include "notation/utf8.h"
#include "render/board_drawing.h"
#include "render/workbook.h"
#include "web/web_page.h"

namespace {

// A heading, not a text: a few lines at most.
constexpr std::size_t max_title_bytes = 200;

// A name ending in .html or .htm (in any case) asks for the web page instead of the PDF.
bool names_web_page(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ending = path.substr(dot + 1);
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ending == "html" || ending == "htm";
}

int fail(const std::string& message) {
    return report_error("book: " + message);
}

// Reads every problem of one input (a file, or standard input), its lines framed and bounded as
// solve's standard input; blank lines are skipped. False with error naming the input and line.
bool read_problems(int fd, const std::string& name, std::vector<WorkbookProblem>& out,
                   std::string& error) {
    return for_each_input_line(
        fd, name,
        [&out](const std::string& line, const std::string& where, std::string& fault) {
            WorkbookProblem problem;
            std::string why;
            if (!read_workbook_problem(line, problem, why)) {
                fault = where + ": " + why;
                return false;
            }
            out.push_back(std::move(problem));
            return true;
        },
        error);
}

}  // namespace

int run_book(const BookOptions& o) {
    std::string error;
    long long per_page = 0;
    if (!parse_whole_number("--per-page", o.per_page, 1, workbook_max_per_page, per_page, error))
        return fail(error);
    WorkbookLayout layout;
    layout.per_page = static_cast<int>(per_page);
    if (o.paper == "a4")
        layout.paper = Paper::a4;
    else if (o.paper == "letter")
        layout.paper = Paper::letter;
    else
        return fail("--paper must be a4 or letter, not \"" + o.paper + "\"");
    if (o.solutions == "short")
        layout.solutions = SolutionDetail::main_lines;
    else if (o.solutions == "full")
        layout.solutions = SolutionDetail::every_line;
    else
        return fail("--solutions must be short or full, not \"" + o.solutions + "\"");
    if (o.title.size() > max_title_bytes)
        return fail("--title is longer than " + std::to_string(max_title_bytes) + " bytes");
    // The drawing would show anything but well-formed UTF-8 as replacement characters.
    if (!is_utf8(o.title)) return fail("--title must be UTF-8 text");
    // One line of text: a control character or a line or paragraph separator would break
    // it or show as nothing.
    if (!is_one_line_text(o.title))
        return fail(
            "--title must be one line of text, without control characters or line or "
            "paragraph separators");
    layout.title = o.title;
    layout.themes = !o.no_themes;
    layout.side_marks = o.side_marks;
    layout.counts = o.counts;
    if (o.output.empty()) return fail("--output needs the name of the PDF file to write");
    if (!output_file_usable(o.output, error)) return fail(error);

    // Every line is read and checked before anything is drawn, so a bad one leaves no file.
    std::vector<WorkbookProblem> problems;
    const std::vector<std::string> inputs =
        o.inputs.empty() ? std::vector<std::string>{"-"} : o.inputs;
    bool stdin_read = false;
    for (const std::string& input : inputs) {
        if (input == "-") {
            if (stdin_read) return fail("- may be given only once");
            stdin_read = true;
            if (!read_problems(STDIN_FILENO, "standard input", problems, error)) return fail(error);
            continue;
        }
        const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail("cannot open " + input + ": " + std::strerror(errno));
        const bool read = read_problems(fd, input, problems, error);
        ::close(fd);
        if (!read) return fail(error);
    }
    if (problems.empty()) return fail("no problem to print");

    if (names_web_page(o.output)) {
        PageLayout page;
        page.title = layout.title;
        page.themes = layout.themes;
        page.per_page = layout.per_page;
        page.paper = layout.paper == Paper::letter ? PagePaper::letter : PagePaper::a4;
        std::vector<PageProblem> playable;
        playable.reserve(problems.size());
        for (const WorkbookProblem& problem : problems) {
            PageProblem& p = playable.emplace_back();
            p.start = problem.start;
            p.depth = problem.depth;
            p.themes = problem.themes;
            for (const SolutionLine& line : workbook_solution(problem, layout.solutions))
                p.solution.push_back({line.indent, line.text});
        }
        if (!save_text_file(o.output, write_web_page(playable, page), error))
            return fail(error + " (" + o.output + ")");
        return 0;
    }

    ensure_drawing_application();
    const QByteArray pdf = write_workbook(problems, layout);
    if (!save_text_file(o.output, pdf.toStdString(), error))
        return fail(error + " (" + o.output + ")");
    return 0;
}

// This program draws itself: nothing to hand over.
void remember_command_line(int, char**) {}
