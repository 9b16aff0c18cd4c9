#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/line_reader.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/problem_output.h"
#include "generate/distinct.h"
#include "generate/shard.h"

namespace {

struct MergeOptions {
    std::vector<std::string> files;
    std::string count;
    std::string format = "epd";
    std::string output;
};

int fail(const std::string& message) {
    return report_error("merge: " + message);
}

// Adds the shards of one input (a file, or standard input as "-") to shards, its lines read
// as solve reads standard input: bounded in length, one at a time.
bool read_input(const std::string& name, std::vector<Shard>& shards, std::string& error) {
    const bool standard_input = name == "-";
    const std::string shown = standard_input ? "standard input" : "\"" + name + "\"";
    const int fd = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + shown + ": " + std::strerror(errno);
        return false;
    }
    LineReader reader;
    reader.fd = fd;
    reader.max_length = max_input_line_length;
    std::string reader_error;
    long long number = 0;
    const bool read = read_shards(
        [&](std::string& line) {
            const LineResult result = read_line(reader, line);
            ++number;
            if (result == LineResult::line) return true;
            if (result != LineResult::end) reader_error = line_fault(result, reader, number, shown);
            return false;
        },
        shards, error);
    if (!standard_input) ::close(fd);
    if (!reader_error.empty())
        error = reader_error;
    else if (!read)
        error = shown + " is not a whole shard file: " + error;
    return reader_error.empty() && read;
}

int run_merge(const MergeOptions& o) {
    std::string error;
    long long count = 0;
    if (!o.count.empty() && !parse_whole_number("--count", o.count, 1, 1000000000, count, error))
        return fail(error);
    const bool pgn = o.format == "pgn", popeye = o.format == "popeye", web = o.format == "html";
    if (!pgn && !popeye && !web && o.format != "epd")
        return fail("--format must be epd, pgn, popeye or html, not \"" + o.format + "\"");
    if (o.files.empty()) return fail("name the shard files, or - for standard input");
    const bool to_file = !o.output.empty();
    if (to_file && !output_file_usable(o.output, error)) return fail(error);

    if (std::count(o.files.begin(), o.files.end(), "-") > 1)
        return fail("- may be given only once");
    std::vector<Shard> shards;
    for (const std::string& name : o.files)
        if (!read_input(name, shards, error)) return fail(error);
    ShardHeader run;
    std::vector<AcceptedCandidate> accepted;
    std::optional<SequenceRepeat> repeat;
    if (!merge_shards(std::move(shards), run, accepted, repeat, error)) return fail(error);
    std::istringstream words(run.settings);
    const bool distinct = std::find(std::istream_iterator<std::string>(words), {}, "distinct") !=
                          std::istream_iterator<std::string>();
    // A distinct run's shares cannot see each other's boards: the repeats go here, in
    // sequence order, as one process drops them.
    if (distinct) {
        const AcceptanceStep admit = distinct_boards_step();
        std::vector<AcceptedCandidate> kept;
        for (AcceptedCandidate& c : accepted)
            if (admit(c)) kept.push_back(std::move(c));
        accepted = std::move(kept);
    }

    // One process hears of the repeat unless its count is reached before it, and stops there
    // when nothing new can come: a distinct run, or one that accepted nothing in the whole
    // period before it.
    bool cut_at_repeat = false;
    if (repeat) {
        const long long kept = std::partition_point(accepted.begin(), accepted.end(),
                                                    [&](const AcceptedCandidate& c) {
                                                        return c.index < repeat->first_repeat;
                                                    }) -
                               accepted.begin();
        if (count == 0 || kept < count) {
            cut_at_repeat = distinct || kept == 0 ||
                            accepted[static_cast<std::size_t>(kept - 1)].index <
                                repeat->first_repeat - repeat->period;
            std::fprintf(stderr,
                         "merge: the sequence repeats from candidate %lld on (period %lld "
                         "candidates)%s\n",
                         repeat->first_repeat, repeat->period,
                         cut_at_repeat ? ": nothing new can come" : "");
        }
        if (cut_at_repeat) {
            accepted.resize(static_cast<std::size_t>(kept));
            run.max_tested = repeat->first_repeat;
        }
    }
    // What one process with the same seed, --max-tested and --count ends with: the count
    // reached at its last problem, or every candidate tested without reaching it.
    long long found = static_cast<long long>(accepted.size()), tested = run.max_tested;
    // Stopped at the repeat, the run ends as a --max-tested there does, unfinished.
    bool complete = count == 0 && !cut_at_repeat;
    if (count > 0 && found >= count) {
        found = count;
        tested = accepted[static_cast<std::size_t>(count - 1)].index + 1;
        complete = true;
    }
    ProblemOutput output(pgn, run.depth, to_file, o.output);
    if (popeye) output.as_popeye();
    if (web) output.as_web_page();
    for (long long i = 0; i < found && !output.failed(); ++i)
        output.add(accepted[static_cast<std::size_t>(i)]);
    if (!output.finish(error)) return fail(error);
    // The closing line is one process's; what it was asked for, which that line does not
    // say, goes before it.
    if (count > 0 && found < count)
        std::fprintf(stderr, "merge: fewer problems than the %lld asked for (--count)\n", count);
    std::fprintf(stderr, "found %lld, tested %lld\n", found, tested);
    return complete ? 0 : 1;
}

}  // namespace

void register_merge_command(CLI::App& app) {
    auto o = std::make_shared<MergeOptions>();
    CLI::App* cmd = app.add_subcommand(
        "merge",
        "Put the shards of one generate run together: the problems one process would write");
    cmd->add_option("files", o->files,
                    "Shard files from generate --shard, or - for standard input");
    cmd->add_option("-n,--count", o->count,
                    "Positions wanted, as generate's --count (default: every one found)");
    cmd->add_option("--format", o->format, "epd (default), pgn, popeye or html, as for generate");
    cmd->add_option("-o,--output", o->output, "Write the file here (default: standard output)");
    cmd->callback([o] { set_command_status(run_merge(*o)); });
}
