#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/paper_commands.h"
#include "core/tables.h"

int main(int argc, char** argv) {
    // A reader that has gone is a failed write, which each command reports in one line with
    // status 2; the signal would end the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    remember_command_line(argc, argv);
    CLI::App app{"Vornisk: mate-in-N chess problems from the command line", "vornisk-cli"};
    app.require_subcommand(1);
    // Only the command asked for is built: the others' options would cost a short run, such
    // as one solve, a visible share of its time. Without a known command (help, a typing
    // mistake) every command is there to be listed.
    const struct {
        const char* name;
        void (*add)(CLI::App&);
    } commands[] = {
        {"perft", register_perft_commands},      {"divide", register_perft_commands},
        {"generate", register_generate_command}, {"solve", register_solve_command},
        {"book", register_book_command},         {"diagram", register_diagram_command},
        {"merge", register_merge_command},
    };
    const auto asked = std::find_if(std::begin(commands), std::end(commands), [&](const auto& c) {
        return argc > 1 && std::string(argv[1]) == c.name;
    });
    if (asked != std::end(commands)) {
        asked->add(app);
    } else {
        for (const auto& c : commands)
            if (c.name != std::string("divide")) c.add(app);
    }
    // Before the chosen command runs: an empty value would otherwise read as the default.
    app.parse_complete_callback([&app] {
        for (const CLI::App* command : app.get_subcommands())
            if (const std::string why = empty_option_value(*command); !why.empty())
                throw CLI::ValidationError(command->get_name() + ": " + why);
    });
    if (const std::string why = empty_joined_value(app, {argv + std::min(argc, 1), argv + argc});
        !why.empty())
        return report_error(why + " (run with --help for usage)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, so that scripts can show it as it stands. A mistyped command would
        // otherwise read as a missing one.
        std::string message = e.what();
        if (argc > 1 && argv[1][0] != '-' && app.get_subcommands().empty())
            message = std::string("unknown command \"") + argv[1] + "\"";
        return report_error(message + " (run with --help for usage)");
    }
    return command_status();
}
