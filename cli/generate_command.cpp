#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/problem_output.h"
#include "generate/candidate_checks.h"
#include "generate/distinct.h"
#include "generate/parallel_run.h"
#include "generate/random_position.h"
#include "generate/shard.h"
#include "generate/theme_reach.h"
#include "notation/system_notation.h"
#include "notation/text_file.h"
#include "problem/analysis.h"
#include "problem/legality.h"

namespace {

struct GenerateOptions {
    std::string material = "KQvK";
    std::string depth = "2";
    std::string count = "1";
    std::string seed;
    std::string threads;
    std::string output;
    std::string max_tested;
    std::string format = "epd";
    std::string shard;
    std::string rng = "lcg";
    FilterOptions filters;
    bool no_seventh_rank_pawns = false;
    bool distinct = false;
    bool legal = false;
    bool themes = false;
    std::string theme;
    std::string no_theme;
    std::string progress;  // seconds between progress lines; empty: only on a terminal
    bool count_given = false;
    bool format_given = false;
};

// Theme names in the order of theme_names(), each once, joined by commas: the same filter
// however it was typed.
std::string canonical_themes(const std::vector<std::string>& themes) {
    std::string text;
    for (const std::string& name : theme_names())
        if (std::find(themes.begin(), themes.end(), name) != themes.end())
            text += (text.empty() ? "" : ",") + name;
    return text;
}

// The settings every shard of one run must share besides seed, --max-tested and depth, as
// one text: the material in a fixed letter order, the filters that are on and the themes.
std::string shard_settings(const PieceCounts& counts, const GenerateOptions& o,
                           const std::vector<std::string>& all_of,
                           const std::vector<std::string>& none_of) {
    std::string text;
    for (const int side : {1, -1}) {
        text += side > 0 ? "K" : "vK";
        for (const int kind : {queen, rook, knight, bishop, pawn})
            text.append(static_cast<std::size_t>(counts[side * kind + 6]), "?PRNBQ"[kind]);
    }
    for (const auto& [on, name] : {std::pair{o.filters.no_check_first, " no-check-first"},
                                   {o.filters.no_capture_first, " no-capture-first"},
                                   {o.filters.one_solution, " one-solution"},
                                   {o.no_seventh_rank_pawns, " no-seventh-rank-pawns"},
                                   {o.legal, " legal"},
                                   {o.distinct, " distinct"}})
        if (on) text += name;
    if (!all_of.empty()) text += " theme=" + canonical_themes(all_of);
    if (!none_of.empty()) text += " no-theme=" + canonical_themes(none_of);
    return text;
}

// "about 40 s left", "about 12 min left", "about 3 h left".
std::string time_left_text(double seconds) {
    const long long s = std::max(1LL, static_cast<long long>(seconds + 0.5));
    if (s < 120) return "about " + std::to_string(s) + " s left";
    if (s < 120 * 60) return "about " + std::to_string((s + 30) / 60) + " min left";
    return "about " + std::to_string((s + 1800) / 3600) + " h left";
}

// "tested 12000 of 400000, found 30 of 100, 51234 candidates/s, about 2 min left": where a
// run stands after seconds, with its targets (0 for none). The time left is the sooner of the
// two ends at the rates so far: candidates a second, and seconds a problem once one is found.
std::string progress_text(const RunProgress& p, double seconds, long long tested_target,
                          long long count_target) {
    const double rate = seconds > 0 ? p.tested / seconds : 0.0;
    std::string text = "tested " + std::to_string(p.tested);
    if (tested_target > 0) text += " of " + std::to_string(tested_target);
    text += ", found " + std::to_string(p.found);
    if (count_target > 0) text += " of " + std::to_string(count_target);
    char rate_text[64];
    std::snprintf(rate_text, sizeof rate_text, ", %.0f candidates/s", rate);
    text += rate_text;
    double left = -1;
    if (tested_target > 0 && rate > 0) left = (tested_target - p.tested) / rate;
    if (count_target > 0 && p.found > 0) {
        const double by_count = (count_target - p.found) * seconds / p.found;
        left = left < 0 ? by_count : std::min(left, by_count);
    }
    // A second's worth of work says little of the rest.
    if (left >= 0 && seconds >= 1) text += ", " + time_left_text(left);
    return text;
}

// The signal that asked the run to stop (SIGINT, SIGTERM or SIGHUP), 0 while none has; set by
// the handler, read by the run between results.
volatile std::sig_atomic_t stop_signal = 0;
extern "C" void on_stop_signal(int signal_number) {
    stop_signal = signal_number;
}

// From the start of the run to the end of the process, SIGINT, SIGTERM and SIGHUP end the run
// instead of the process, so that neither the positions found nor the old file are lost: the
// save and the exit are all that follow the run.
void handle_stop_signals() {
    stop_signal = 0;
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal_number, &action, nullptr);
}

int fail(const std::string& message) {
    return report_error("generate: " + message);
}

// A philox seed: a whole number from 0 to 2^64 - 1, digits only.
bool parse_seed64(const std::string& text, std::uint64_t& seed, std::string& error) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        ec != std::errc() || end != text.data() + text.size()) {
        error =
            "--seed must be a whole number from 0 to 18446744073709551615 with --rng "
            "philox, not \"" +
            text + "\"";
        return false;
    }
    return true;
}

// A shard's file is written only when its whole share is searched, so that an interrupted
// one can never be merged.
int finish_shard(const Shard& shard, const RunResult& result, bool to_file,
                 const std::string& path) {
    const ShardHeader& h = shard.header;
    if (!result.stopped) {
        const std::string text = write_shard(shard);
        std::string error;
        if (to_file) {
            if (!save_text_file(path, text, error)) return fail(error + " (" + path + ")");
        } else if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
            return fail("cannot write the output");
        }
    }
    std::fprintf(stderr, "shard %d/%d: found %lld, tested %lld\n", h.k, h.n, result.found,
                 result.tested);
    return result.stopped ? 128 + stop_signal : 0;
}

int run_generate(const GenerateOptions& o) {
    std::string error;
    RunSetup setup;
    long long value = 0;
    if (!parse_material(o.material, setup.counts, error)) return fail(error);
    if (const std::string why = check_piece_counts(setup.counts); !why.empty()) return fail(why);
    if (!parse_depth(o.depth, value, error)) return fail(error);
    setup.depth = static_cast<int>(value);
    if (!parse_whole_number("--count", o.count, 1, 1000000000, setup.requested, error))
        return fail(error);
    if (o.rng != "lcg" && o.rng != "philox")
        return fail("--rng must be lcg or philox, not \"" + o.rng + "\"");
    setup.generator = o.rng == "philox" ? RandomGenerator::philox : RandomGenerator::lcg;
    std::uint64_t seed = static_cast<std::uint32_t>(std::time(nullptr));
    if (setup.generator == RandomGenerator::philox) {
        if (o.seed.empty()) {
            // Seeds from the time would give runs a second apart nearby keys, and most
            // of 2^64 never: the system's random source, said aloud so the run can be
            // repeated.
            std::random_device source;
            seed = (std::uint64_t{source()} << 32) | source();
        } else if (!parse_seed64(o.seed, seed, error)) {
            return fail(error);
        }
    } else if (!o.seed.empty()) {
        if (!parse_whole_number("--seed", o.seed, 0, 4294967295ll, value, error))
            return fail(error);
        seed = static_cast<std::uint64_t>(value);
    }
    int threads = default_search_threads(setup.generator);
    if (!o.threads.empty()) {
        if (!parse_whole_number("--threads", o.threads, 1, 1024, value, error)) return fail(error);
        threads = static_cast<int>(value);
    }
    if (!o.max_tested.empty()) {
        if (!parse_whole_number("--max-tested", o.max_tested, 1, 1000000000000000000ll, value,
                                error))
            return fail(error);
        setup.max_tested = value;
    }
    long long progress_seconds = 0;
    if (!o.progress.empty() &&
        !parse_whole_number("--progress", o.progress, 1, 86400, progress_seconds, error))
        return fail(error);
    setup.filters = key_move_filters(o.filters);
    setup.no_seventh_rank_pawns = o.no_seventh_rank_pawns;
    if (!can_be_accepted(setup.counts, setup.depth, setup.filters, error)) return fail(error);
    if (const LegalityVerdict v = material_legality(setup.counts);
        o.legal && v.fault != LegalityFault::none)
        return fail("--legal can never be met by this material: " + describe(v));
    const bool pgn = o.format == "pgn", popeye = o.format == "popeye", web = o.format == "html";
    if (!pgn && !popeye && !web && o.format != "epd")
        return fail("--format must be epd, pgn, popeye or html, not \"" + o.format + "\"");
    const MoveWriter write = notation_writer(o.filters.notation);
    if (!write)
        return fail("--notation must be system or standard, not \"" + o.filters.notation + "\"");
    std::vector<std::string> all_of, none_of;
    if (!o.theme.empty() && !parse_theme_list("--theme", o.theme, all_of, error))
        return fail(error);
    if (!o.no_theme.empty() && !parse_theme_list("--no-theme", o.no_theme, none_of, error))
        return fail(error);
    if (const std::string why = themes_out_of_reach(setup, all_of, none_of); !why.empty())
        return fail(why);
    if (!o.shard.empty() && (o.themes || write != static_cast<MoveWriter>(write_system_move)))
        return fail("--themes and --notation apply to written problems, not to a shard");
    const bool to_file = !o.output.empty();
    if (to_file && !output_file_usable(o.output, error)) return fail(error);
    Shard shard;
    if (!o.shard.empty()) {
        ShardHeader& h = shard.header;
        if (!parse_shard(o.shard, h.k, h.n, error)) return fail(error);
        if (!setup.max_tested) return fail("--shard needs --max-tested");
        if (o.seed.empty()) return fail("--shard needs --seed: every shard must draw alike");
        if (o.count_given || o.format_given)
            return fail("--count and --format go to merge, not to a shard");
        h.generator = setup.generator;
        h.seed = seed;
        h.max_tested = *setup.max_tested;
        h.depth = setup.depth;
        h.settings = shard_settings(setup.counts, o, all_of, none_of);
        const auto [first, end] = shard_range(h.k, h.n, h.max_tested);
        setup.first = first;
        setup.max_tested = end;
        setup.requested = std::numeric_limits<long long>::max();
    }

    setup.random_start = static_cast<std::uint32_t>(seed);
    setup.philox_seed = seed;
    if (setup.generator == RandomGenerator::philox && o.seed.empty())
        std::fprintf(stderr,
                     "generate: philox seed %" PRIu64 " (--seed %" PRIu64 " repeats this run)\n",
                     seed, seed);
    RunHooks hooks;
    if (o.themes || !all_of.empty() || !none_of.empty()) {
        hooks.check = analysis_check(setup.depth, all_of, none_of);
        if (!all_of.empty() || !none_of.empty())
            hooks.screen = theme_screen(setup.depth, all_of, none_of);
    }
    if (o.legal) hooks.check = legal_positions_check(std::move(hooks.check));
    // Repeats across shares are only seen where the shares meet: merge drops them.
    if (o.distinct && o.shard.empty()) hooks.admit = distinct_boards_step(std::move(hooks.admit));
    ProblemOutput output(pgn, setup.depth, to_file, o.output);
    output.analysed(write, o.themes);
    if (popeye) output.as_popeye();
    if (web) output.as_web_page();
    hooks.on_accepted = [&](const AcceptedCandidate& candidate) {
        if (o.shard.empty())
            output.add(candidate, candidate.analysis.get());
        else
            shard.accepted.push_back(candidate);
    };

    // With --progress a line every so many seconds, whatever standard error is (a log, a
    // pipe, a batch system's file); without it a line rewritten in place, on a terminal only.
    const bool show_progress = isatty(STDERR_FILENO) != 0 && progress_seconds == 0;
    bool progress_shown = false;
    const auto start = std::chrono::steady_clock::now();
    double next_line = static_cast<double>(progress_seconds);
    // A shard's targets are its share; merge counts the problems.
    const long long tested_target = setup.max_tested ? *setup.max_tested - setup.first : 0;
    const long long count_target = o.shard.empty() ? setup.requested : 0;
    const std::string line_prefix = o.shard.empty()
                                        ? std::string("generate: ")
                                        : "shard " + std::to_string(shard.header.k) + "/" +
                                              std::to_string(shard.header.n) + ": ";
    hooks.on_progress = [&](const RunProgress& p) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (progress_seconds > 0) {
            if (seconds < next_line) return;
            while (next_line <= seconds) next_line += static_cast<double>(progress_seconds);
            const std::string line =
                line_prefix + progress_text(p, seconds, tested_target, count_target) + "\n";
            std::fputs(line.c_str(), stderr);
            return;
        }
        if (!show_progress) return;
        const std::string line =
            "\r" + progress_text(p, seconds, tested_target, count_target) + "\033[K";
        std::fputs(line.c_str(), stderr);
        progress_shown = true;
    };

    handle_stop_signals();
    // Past the repeat nothing new can come to a distinct run, nor to one that has accepted
    // nothing in a whole period; any other run goes on, as its repeats are problems too.
    // A shard searches its share whatever: merge sees the whole run.
    hooks.on_repeat = [&](const SequenceRepeat& r) {
        const bool nothing_new = o.shard.empty() && (o.distinct || !r.last_accepted ||
                                                     *r.last_accepted < r.first_repeat - r.period);
        // merge decides for the whole run, from every share's records.
        if (!o.shard.empty()) shard.repeat = SequenceRepeat{r.first_repeat, r.period, {}};
        if (progress_shown) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr,
                     "generate: the sequence repeats from candidate %lld on (period %lld "
                     "candidates)%s\n",
                     r.first_repeat, r.period, nothing_new ? ": nothing new can come" : "");
        return nothing_new;
    };
    // Nobody reads what a failed output would still get: stop at once.
    hooks.should_stop = [&output] { return output.failed() || stop_signal != 0; };
    SearchPool pool(threads);
    const RunResult result = pool.run(setup, hooks);
    if (progress_shown) std::fputs("\r\033[K", stderr);

    if (!o.shard.empty()) return finish_shard(shard, result, to_file, o.output);
    if (!output.finish(error)) return fail(error);
    std::fprintf(stderr, "found %lld, tested %lld\n", result.found, result.tested);
    if (stop_signal != 0) return 128 + stop_signal;
    return result.complete ? 0 : 1;
}

}  // namespace

void register_generate_command(CLI::App& app) {
    auto o = std::make_shared<GenerateOptions>();
    const FilterHelp help = {
        "No key move may give check",
        "No key move may capture",
        "Only positions with a single key move",
        "system: key moves in the generator's notation (default); standard: in standard SAN, as "
        "chess programs read it",
    };
    CLI::App* cmd = app.add_subcommand(
        "generate", "Random positions where White mates in exactly N, as EPD lines or PGN games");
    cmd->add_option("--material", o->material,
                    "K and White's extra pieces, v, K and Black's (Q R N B P), default KQvK");
    cmd->add_option("-d,--depth", o->depth, depth_help());
    cmd->add_option("-n,--count", o->count, "Positions wanted (default 1)");
    cmd->add_option("-s,--seed", o->seed,
                    "Start of the random generator, 0 to 4294967295 (default: the time in "
                    "seconds); with --rng philox its key, 0 to 18446744073709551615 (default: "
                    "from the system's random source, shown on standard error)");
    cmd->add_option("--rng", o->rng,
                    "lcg: the classic generator, one candidate after another (default); philox: "
                    "each candidate drawn from the seed and its place in the sequence");
    cmd->add_option("--threads", o->threads,
                    "Search threads (default: one fewer than the number of cores)");
    cmd->add_option("-o,--output", o->output, "Write the file here (default: standard output)");
    cmd->add_option("--format", o->format,
                    "epd: one EPD line a position (default); pgn: one PGN game a position, "
                    "with its solution; popeye: one Popeye input problem a position; html: one "
                    "self-contained web page on which each problem is played");
    cmd->add_option("--max-tested", o->max_tested,
                    "Stop after this many candidates (exit status 1)");
    cmd->add_option("--progress", o->progress,
                    "Write a progress line to standard error every SECONDS (1 to 86400), "
                    "whatever it is (default: a line kept up to date on a terminal only)");
    cmd->add_option("--shard", o->shard,
                    "K/N: search only the K-th of N shares of the first --max-tested "
                    "candidates and write them for merge (needs --seed)");
    add_filter_flags(*cmd, o->filters, help);
    cmd->add_flag("--no-seventh-rank-pawns", o->no_seventh_rank_pawns,
                  "No pawn on its seventh rank");
    cmd->add_flag("--distinct", o->distinct,
                  "No position that repeats an earlier one, or a mirror or rotation of it");
    cmd->add_flag(
        "--legal", o->legal,
        "Only positions that pass the game-legality tests (docs/analysis.md, Legal positions)");
    add_notation_option(*cmd, o->filters, help);
    cmd->add_flag("--themes", o->themes,
                  "Add each problem's themes (c1) and threat (c2) to its EPD line, or a Themes "
                  "tag to its PGN game");
    cmd->add_option("--theme", o->theme,
                    "Keep only problems with every one of these themes (comma-separated)");
    cmd->add_option("--no-theme", o->no_theme,
                    "Drop problems with any of these themes (comma-separated)");
    cmd->callback([o, cmd] {
        GenerateOptions options = *o;
        options.count_given = cmd->count("--count") > 0;
        options.format_given = cmd->count("--format") > 0;
        set_command_status(run_generate(options));
    });
}
