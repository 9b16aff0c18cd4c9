#include <memory>

#include "cli/commands.h"
#include "cli/paper_commands.h"

void register_book_command(CLI::App& app) {
    auto o = std::make_shared<BookOptions>();
    CLI::App* cmd = app.add_subcommand(
        "book",
        "A PDF workbook: the problems of EPD lines as diagrams, the solutions at the back; or, "
        "for an .html name, one web page on which each problem is played");
    cmd->add_option("--per-page", o->per_page, "Diagrams a page, 1 to 20 (default 6)");
    cmd->add_option("--paper", o->paper, "a4 (default) or letter");
    cmd->add_option("--solutions", o->solutions,
                    "short: key moves and main lines (default); full: every line");
    cmd->add_option("--title", o->title,
                    "The heading of the first page (default: the count of problems and depths)");
    cmd->add_flag("--no-themes", o->no_themes, "Leave out the themes under each diagram");
    cmd->add_flag("--side-marks,!--no-side-marks", o->side_marks,
                  "A small square beside each board for the side to move: empty for White, "
                  "filled for Black (default; --no-side-marks leaves it out)");
    cmd->add_flag("--counts", o->counts,
                  "A line under each caption with the stipulation and the count of men: #2 (5+3)");
    cmd->add_option("-o,--output", o->output,
                    "The PDF file to write, or the web page for a name ending in .html or .htm")
        ->required();
    cmd->add_option("FILE", o->inputs,
                    "Files of EPD or FEN lines, or - for standard input (the default)");
    cmd->callback([o] { set_command_status(run_book(*o)); });
}
