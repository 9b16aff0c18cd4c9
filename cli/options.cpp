#include "cli/options.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "cli/messages.h"
#include "core/types.h"
#include "notation/standard_san.h"
#include "notation/text_file.h"
#include "problem/analysis.h"

std::string empty_option_value(const CLI::App& cmd) {
    for (const CLI::Option* option : cmd.get_options()) {
        // Flags and positional arguments have nothing of this kind.
        if (option->get_lnames().empty() || option->get_expected_min() == 0) continue;
        for (const std::string& value : option->results())
            if (value.empty())
                return "--" + option->get_lnames().front() + " needs a value, not \"\"";
    }
    return {};
}

std::string empty_joined_value(CLI::App& app, const std::vector<std::string>& args) {
    if (args.empty()) return {};
    for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->get_name() != args.front()) continue;
        for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
            const std::string& arg = args[i];
            if (arg.size() < 4 || arg.compare(0, 2, "--") != 0 || arg.back() != '=') continue;
            const std::string name = arg.substr(0, arg.size() - 1);
            const CLI::Option* option = command->get_option_no_throw(name);
            if (option != nullptr && option->get_expected_min() > 0)
                return command->get_name() + ": " + name + " needs a value, not \"\"";
        }
    }
    return {};
}

namespace {

// Why the system would refuse path for its length; empty when it would not.
std::string name_too_long(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return "it is longer than the " + std::to_string(PATH_MAX - 1) + " bytes a path may have";
    for (std::size_t begin = 0; begin < path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end - begin > NAME_MAX)
            return (end - begin == path.size()
                        ? std::string("it")
                        : "its part " + quoted(path.substr(begin, end - begin))) +
                   " is longer than the " + std::to_string(NAME_MAX) +
                   " bytes a file name may have";
        begin = end + 1;
    }
    return {};
}

}  // namespace

bool output_file_usable(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "--output needs a file name";
        return false;
    }
    if (const std::string why = name_too_long(path); !why.empty()) {
        error = "cannot write to " + quoted(path) + ": " + why;
        return false;
    }
    const std::string target = follow_links(path, error);
    if (target.empty()) {
        error = "cannot write to " + quoted(path) + ": " + error;
        return false;
    }
    if (const std::string why = name_too_long(target); !why.empty()) {
        error = "cannot write to " + quoted(path) + " (a link to " + quoted(target) + "): " + why;
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const bool folder_writable = access(folder.c_str(), W_OK | X_OK) == 0;
    struct stat info = {};
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = quoted(path) + " is a folder, not a file";
            return false;
        }
        if (access(target.c_str(), W_OK) != 0) {
            error = "cannot write to " + quoted(path);
            return false;
        }
        if (S_ISREG(info.st_mode) && !folder_writable) {
            error = "cannot replace " + quoted(path) + ": its folder is not writable";
            return false;
        }
        return true;
    }
    if (folder_writable) return true;
    error = "cannot create " + quoted(path) + ": its folder is missing or not writable";
    return false;
}

bool parse_whole_number(const std::string& option, const std::string& text, long long low,
                        long long high, long long& value, std::string& error) {
    const std::string wanted = option + " must be a whole number from " + std::to_string(low) +
                               " to " + std::to_string(high) + ", not \"" + text + "\"";
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        error = wanted;
        return false;
    }
    // A number too long for long long is beyond every range.
    long long read = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (failure != std::errc() || end != text.data() + text.size() || read < low || read > high) {
        error = wanted;
        return false;
    }
    value = read;
    return true;
}

bool parse_depth(const std::string& text, long long& depth, std::string& error) {
    return parse_whole_number("--depth", text, shallowest_depth, deepest_depth, depth, error);
}

std::string depth_help() {
    return "Mate in N moves, " + std::to_string(shallowest_depth) + " to " +
           std::to_string(deepest_depth) + " (default 2)";
}

bool can_be_accepted(const PieceCounts& counts, int depth, const KeyMoveFilters& filters,
                     std::string& error) {
    switch (hopeless_run({counts, depth, filters})) {
        case HopelessRun::no:
            return true;
        case HopelessRun::mate_in_one_without_check:
            error =
                "--depth 1 with --no-check-first can never be accepted: every key move of a "
                "mate in one gives check";
            return false;
        case HopelessRun::material_cannot_mate:
            error = "White's material can never mate, so no position would be accepted";
            return false;
    }
    return true;
}

bool parse_theme_list(const std::string& option, const std::string& text,
                      std::vector<std::string>& themes, std::string& error) {
    const std::vector<std::string>& known = theme_names();
    for (std::size_t begin = 0;;) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string name = text.substr(begin, comma - begin);
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            std::string list;
            for (const std::string& k : known) list += (list.empty() ? "" : " ") + k;
            error = option + ": unknown theme \"" + name + "\" (known: " + list + ")";
            return false;
        }
        themes.push_back(name);
        if (comma == text.size()) return true;
        begin = comma + 1;
    }
}

void add_filter_flags(CLI::App& cmd, FilterOptions& options, const FilterHelp& help) {
    cmd.add_flag("--no-check-first", options.no_check_first, help.no_check_first);
    cmd.add_flag("--no-capture-first", options.no_capture_first, help.no_capture_first);
    cmd.add_flag("--one-solution", options.one_solution, help.one_solution);
}

void add_notation_option(CLI::App& cmd, FilterOptions& options, const FilterHelp& help) {
    cmd.add_option("--notation", options.notation, help.notation);
}

KeyMoveFilters key_move_filters(const FilterOptions& options) {
    return {options.no_check_first, options.no_capture_first, options.one_solution};
}

MoveWriter notation_writer(const std::string& notation) {
    if (notation == "system") return write_system_move;
    if (notation == "standard") return write_standard_san;
    return nullptr;
}
