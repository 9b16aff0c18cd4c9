#include <memory>

#include "cli/commands.h"
#include "cli/paper_commands.h"

void register_book_command(CLI::App& app) {
    auto o = std::make_shared<BookOptions>();
    CLI::App* cmd = app.add_subcommand(
        "book", "A PDF workbook: the problems of EPD lines as diagrams, the solutions at the back");
    cmd->add_option("--per-page", o->per_page, "Diagrams a page, 1 to 20 (default 6)");
    cmd->add_option("--paper", o->paper, "a4 (default) or letter");
    cmd->add_option("--solutions", o->solutions,
                    "short: key moves and main lines (default); full: every line");
    cmd->add_option("--output", o->output, "The PDF file to write")->required();
    cmd->add_option("FILE", o->inputs,
                    "Files of EPD or FEN lines, or - for standard input (the default)");
    cmd->callback([o] { set_command_status(run_book(*o)); });
}
