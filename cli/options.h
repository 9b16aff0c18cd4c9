#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "generate/material.h"
#include "generate/settings.h"
#include "notation/system_notation.h"
#include "problem/depths.h"

// Values typed on the command line, checked once here. Each parser returns false with error
// set to a message naming the option and what is wrong with the text.

// The first option of cmd given with an empty value ("--seed ''"), as a message; empty when
// there is none. No option takes an empty text for its default.
std::string empty_option_value(const CLI::App& cmd);

// The same for an empty value joined to its option ("--seed="), as a message naming the
// command; empty when there is none. The parser would take it for a missing value and fill
// it from the next argument, so it is looked for in args (the command, then its arguments)
// before parsing.
std::string empty_joined_value(CLI::App& app, const std::vector<std::string>& args);

// Whether a file can be saved at path, checked before any work so that a finished run is
// never lost at its save: each part of the name within the 255 bytes a file name may have
// and the whole within the system's limit on a path (for the name given and for the file a
// symbolic link leads to), an existing file writable and not a folder, and a regular file,
// new or replaced, in a folder that takes the temporary file it is written to first. False
// with error set otherwise.
bool output_file_usable(const std::string& path, std::string& error);

// A whole decimal number from low to high, digits only (no sign, no blanks).
bool parse_whole_number(const std::string& option, const std::string& text, long long low,
                        long long high, long long& value, std::string& error);

// --depth N, from shallowest_depth to deepest_depth, as generate and solve read it.
bool parse_depth(const std::string& text, long long& depth, std::string& error);

// What generate and solve say of --depth in their help.
std::string depth_help();

// Whether a run with these settings can ever accept a position; otherwise error says why.
bool can_be_accepted(const PieceCounts& counts, int depth, const KeyMoveFilters& filters,
                     std::string& error);

// Theme names separated by commas (quietMove,zugzwang), each one of theme_names(); an
// unknown or empty name is refused with the list of known names.
bool parse_theme_list(const std::string& option, const std::string& text,
                      std::vector<std::string>& themes, std::string& error);

// The key-move filters and the move notation, which generate and solve both take.
struct FilterOptions {
    bool no_check_first = false;
    bool no_capture_first = false;
    bool one_solution = false;
    std::string notation = "system";
};

// What each command says of these options in its help.
struct FilterHelp {
    const char* no_check_first;
    const char* no_capture_first;
    const char* one_solution;
    const char* notation;
};

// Adds --no-check-first, --no-capture-first and --one-solution to cmd, in that order.
void add_filter_flags(CLI::App& cmd, FilterOptions& options, const FilterHelp& help);
// Adds --notation to cmd.
void add_notation_option(CLI::App& cmd, FilterOptions& options, const FilterHelp& help);

KeyMoveFilters key_move_filters(const FilterOptions& options);

// The writer --notation names: write_system_move for system, write_standard_san for standard; null
// for any other text.
MoveWriter notation_writer(const std::string& notation);
