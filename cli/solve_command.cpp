#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/line_reader.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "notation/epd.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/directmate.h"
#include "problem/epd_claims.h"
#include "problem/exact_mate.h"
#include "problem/legality.h"
#include "problem/problem_game.h"
#include "problem/solution_forms.h"
#include "problem/solution_lines.h"

namespace {

struct SolveOptions {
    std::string depth = "2";
    std::string rule = "standard";
    FilterOptions filters;
    bool tree = false;
    bool check_legal = false;
    bool tries = false;
    std::string max_refutations = std::to_string(default_max_refutations);
    bool themes = false;
    bool keep_going = false;
    std::string format = "epd";
    bool depth_given = false;
    std::string solution;  // empty, short or full
    std::vector<std::string> positions;
};

int fail(const std::string& message) {
    return report_error("solve: " + message);
}

// What the composers' rule finds for one position, as EPD operations (" bm ...; dm N;" or
// " c0 \"no mate in N\";"); known gets the keys, when it forces mate, and why the reason
// otherwise.
std::string standard_results(Position& position, int depth, MoveWriter write, KnownSolution& known,
                             std::string& why) {
    const DirectmateResult r = solve_directmate(position, depth);
    known = {r.shortest, r.keys, std::nullopt};
    if (r.shortest == 0) {
        why = "no mate in " + std::to_string(depth);
        return " c0 \"" + why + "\";";
    }
    return " bm " + moves_text(position, r.keys, write) + "; dm " + std::to_string(r.shortest) +
           ";";
}

// The same under the generator's own acceptance rule (" bm ...;" or a c0 with the reason).
std::string generator_results(Position& position, int depth, const KeyMoveFilters& filters,
                              MoveWriter write, KnownSolution& known, std::string& why) {
    SearchContext context;
    context.filters = filters;
    const int plies = 2 * depth - 1;
    const MateSearchResult result = test_exact_mate(position, plies, context);
    known = {};
    if (result.verdict == MateVerdict::exact) {
        // A mate in exactly depth, whose keys are the composers' keys too.
        known = {depth, moves_by_text(position, context.solution_text), std::nullopt};
        const std::string keys = write == static_cast<MoveWriter>(write_system_move)
                                     ? context.solution_text
                                     : moves_text(position, known.keys, write);
        return " bm " + keys + ";";
    }
    const char* reason = result.verdict == MateVerdict::refused   ? "key move refused by filter"
                         : result.verdict == MateVerdict::shorter ? "shorter mate"
                                                                  : nullptr;
    why = reason ? reason : "no mate in " + std::to_string(depth);
    return " c0 \"" + why + "\";";
}

// One game a position, each read as book reads its lines (the depth of --depth when given,
// else the line's), so that a false claim or a position without the mate is refused the same
// way. The arguments are all read before the first game.
int solve_to_pgn(const SolveOptions& o, int depth_option) {
    const int depth = o.depth_given ? depth_option : 0;
    std::vector<StatedProblem> given(o.positions.size());
    std::string error;
    for (std::size_t a = 0; a < o.positions.size(); ++a)
        if (o.positions[a] != "-" && !read_stated_problem(o.positions[a], given[a], error, depth))
            return fail("position " + std::to_string(a + 1) + " " + quoted(o.positions[a]) + ": " +
                        error);
    int number = 0;
    bool bad_line = false;
    auto answer = [&](StatedProblem& problem) {
        std::string themes;
        if (o.themes) themes = themes_text(analyse_problem(problem.start, problem.depth, false));
        // The line's source (its id, author, ...) goes into the game's tags.
        const std::string game =
            write_problem_pgn(problem.start, problem.depth, ++number, themes,
                              source_tags(source_operations(problem.operations)));
        return std::fputs(game.c_str(), stdout) != EOF && std::fflush(stdout) == 0;
    };
    const char* const cannot_write = "cannot write the output";
    for (std::size_t a = 0; a < o.positions.size(); ++a) {
        if (o.positions[a] != "-") {
            if (!answer(given[a])) return fail(cannot_write);
            continue;
        }
        const bool answered = for_each_input_line(
            STDIN_FILENO, "standard input",
            [&](const std::string& line, const std::string& where, std::string& why) {
                StatedProblem problem;
                if (!read_stated_problem(line, problem, why, depth)) {
                    why = where + ": " + why;
                    if (!o.keep_going) return false;
                    // Reported, left out, and the run goes on with the next line.
                    fail(why);
                    bad_line = true;
                    return true;
                }
                if (answer(problem)) return true;
                why = cannot_write;
                return false;
            },
            error);
        if (!answered) return fail(error);
    }
    return bad_line ? 1 : 0;
}

int run_solve(const SolveOptions& o) {
    std::string error;
    long long depth = 0;
    if (!parse_depth(o.depth, depth, error)) return fail(error);
    long long max_refutations = 0;
    if (!parse_whole_number("--max-refutations", o.max_refutations, 1, 16, max_refutations, error))
        return fail(error);
    const int bound = static_cast<int>(max_refutations);
    const bool generator = o.rule == "generator";
    if (!generator && o.rule != "standard")
        return fail("--rule must be standard or generator, not " + quoted(o.rule));
    const KeyMoveFilters filters = key_move_filters(o.filters);
    if (!generator &&
        (filters.no_check_first || filters.no_capture_first || filters.one_solution_only))
        return fail("the filters apply only to --rule generator");
    const MoveWriter write = notation_writer(o.filters.notation);
    if (!write)
        return fail("--notation must be system or standard, not " + quoted(o.filters.notation));
    const bool popeye = o.format == "popeye", pgn = o.format == "pgn";
    if (!popeye && !pgn && o.format != "epd")
        return fail("--format must be epd, pgn or popeye, not " + quoted(o.format));
    if (!o.solution.empty() && o.solution != "short" && o.solution != "full")
        return fail("--solution must be short or full, not " + quoted(o.solution));
    if (popeye && (o.tree || o.tries || !o.solution.empty()))
        return fail("--format popeye writes the problems, not --tree, --tries or --solution");
    // A game holds the solution and the tries already.
    if (pgn && (o.tree || o.tries || !o.solution.empty() || o.check_legal || generator))
        return fail(
            "--format pgn writes each position's whole solution as a game, not --tree, "
            "--tries, --solution, --check-legal or --rule generator");
    if (o.positions.empty())
        return fail("no position given (FEN arguments, or - for standard input)");

    // The arguments are checked before the first answer; the lines of standard input are
    // answered as they are read, so that results stream and memory stays flat.
    std::vector<Position> given(o.positions.size());
    std::vector<std::vector<EpdOperation>> given_operations(o.positions.size());
    bool stdin_named = false;
    for (std::size_t a = 0; a < o.positions.size(); ++a) {
        const std::string& argument = o.positions[a];
        if (argument == "-") {
            if (stdin_named) return fail("- may be given only once");
            stdin_named = true;
        } else if (!read_epd(argument, given[a], given_operations[a], error)) {
            return fail("position " + std::to_string(a + 1) + " " + quoted(argument) + ": " +
                        error);
        }
    }
    if (pgn) return solve_to_pgn(o, static_cast<int>(depth));

    const int n = static_cast<int>(depth);
    long long number = 0;
    // Writes the answer for p, read with operations (its source's are written back beside
    // what the rule finds); false when standard output fails.
    auto answer = [&](Position& p, const std::vector<EpdOperation>& operations) {
        ++number;
        const std::vector<EpdOperation> source = source_operations(operations);
        const EpdOperation* source_id = find_operation(source, "id");
        const std::string own_id =
            "Mate in " + std::to_string(n) + " Test " + std::to_string(number);
        const std::string illegal = o.check_legal ? describe(check_legality(p)) : "";
        KnownSolution known;
        std::string why;
        const std::string results = generator ? generator_results(p, n, filters, write, known, why)
                                              : standard_results(p, n, write, known, why);
        const bool has_keys = known.shortest != 0;
        if (popeye) {
            // What the rule found, as remarks: the keys, or why there are none.
            const std::string keys =
                has_keys ? moves_text(p, known.keys, write_standard_san) : "none, " + why;
            std::string text = write_popeye_problem(p, n, number == 1,
                                                    source_id ? source_id->operands : own_id, keys);
            // The source's lines go after what the rule found, before the men.
            text.insert(text.find("Pieces\n"), write_popeye_source(source));
            if (has_keys && o.themes)
                text += popeye_remark("Themes " + themes_text(analyse_problem(p, n, false, known)));
            if (!illegal.empty()) text += popeye_remark("Illegal: " + illegal);
            return std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0;
        }
        // One analysis gives all that is asked for, from what the rule found.
        ProblemAnalysis analysis;
        if (has_keys && (o.tries || o.themes || o.tree || !o.solution.empty()))
            // The short form shows the defences that refute a try, the full form the try play:
            // both need the tries too.
            analysis = analyse_problem(p, n, o.tries || !o.solution.empty(), known, bound);
        // A position without a key can still have tries: the first moves that fail by a few
        // defences only.
        else if (o.tries)
            analysis.tries = find_tries(p, n, bound);
        // The rule's results, the themes and threat (c1, c2), the failed legality test (c3),
        // then the source's operations as they came, the id among them or last.
        std::string text = write_fen_fields(p) + results;
        if (has_keys && o.themes) text += epd_operations(p, analysis, write);
        if (!illegal.empty()) text += " c3 \"illegal: " + illegal + "\";";
        for (const EpdOperation& op : source)
            // The rule's reason takes the place of the source's remark: one c0 a line.
            if (op.opcode != "c0" || has_keys) text += ' ' + write_epd_operation(op);
        if (!source_id) text += " id \"" + own_id + "\";";
        text += '\n';
        // The tree's keys are every first move that forces mate within n, which are the
        // standard rule's keys and, for a position the generator accepts, its keys too. Two
        // more blanks in front of every move set the tree apart from the EPD lines.
        if (o.tree && has_keys) {
            const std::string lines = write_solution_lines(analysis.solution, write);
            for (std::size_t begin = 0; begin < lines.size();) {
                const std::size_t end = lines.find('\n', begin) + 1;
                text += "  ";
                text.append(lines, begin, end - begin);
                begin = end;
            }
        }
        if (!o.solution.empty() && has_keys) {
            const SolutionForm form =
                o.solution == "full" ? SolutionForm::full_form : SolutionForm::short_form;
            std::vector<FormLine> lines = solution_form(p, analysis, n, form, write);
            for (FormLine& line : lines) ++line.indent;
            text += write_solution_form(lines);
        }
        if (o.tries)
            for (const Try& t : analysis.tries) text += "  " + try_text(p, t, write) + "\n";
        return std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0;
    };
    const char* const cannot_write = "cannot write the output";
    bool bad_line = false;
    for (std::size_t a = 0; a < o.positions.size(); ++a) {
        if (o.positions[a] != "-") {
            if (!answer(given[a], given_operations[a])) return fail(cannot_write);
            continue;
        }
        const bool answered = for_each_input_line(
            STDIN_FILENO, "standard input",
            [&](const std::string& line, const std::string& where, std::string& why) {
                Position p;
                std::vector<EpdOperation> operations;
                if (!read_epd(line, p, operations, why)) {
                    why = where + ": " + why;
                    if (!o.keep_going) return false;
                    // Reported, left out, and the run goes on with the next line.
                    fail(why);
                    bad_line = true;
                    return true;
                }
                if (answer(p, operations)) return true;
                why = cannot_write;
                return false;
            },
            error);
        if (!answered) {
            // What was written stays a whole file for Popeye, which reads nothing of an open
            // problem.
            if (popeye && number > 0) std::fputs(popeye_end, stdout);
            return fail(error);
        }
    }
    if (popeye && number > 0 && (std::fputs(popeye_end, stdout) == EOF || std::fflush(stdout) != 0))
        return fail(cannot_write);
    return bad_line ? 1 : 0;
}

}  // namespace

void register_solve_command(CLI::App& app) {
    auto o = std::make_shared<SolveOptions>();
    const FilterHelp help = {
        "generator rule: no checking key move",
        "generator rule: no capturing key move",
        "generator rule: a single key move",
        "system: the generator's notation (default); standard: standard SAN, as chess programs "
        "read it",
    };
    CLI::App* cmd = app.add_subcommand(
        "solve", "Key moves of FEN/EPD positions, one EPD line each, for the side to move");
    cmd->add_option("-d,--depth", o->depth, depth_help());
    cmd->add_option("--rule", o->rule,
                    "standard: mate in at most N against every defence (default); "
                    "generator: the generator's exactly-N rule with the filters");
    add_filter_flags(*cmd, o->filters, help);
    cmd->add_flag("--tree", o->tree,
                  "After each position with key moves, its solution lines, one move a line");
    cmd->add_flag("--check-legal", o->check_legal,
                  "Name the first game-legality test each position fails, as c3 \"illegal: ...\"");
    cmd->add_flag("--tries", o->tries,
                  "After each position (and its tree, if any), one line a try: the try and its "
                  "refutations, or stalemate");
    cmd->add_option("--max-refutations", o->max_refutations,
                    "A try has at most this many refutations, 1 to 16 (default 3)");
    cmd->add_flag("--themes", o->themes,
                  "Add the first key's themes as c1 and, for a threat, the threat as c2");
    add_notation_option(*cmd, o->filters, help);
    cmd->add_option("--solution", o->solution,
                    "short or full: after each position with key moves (and its tree), its "
                    "solution as problemists write it: the key with its threat, then the "
                    "defences that change the mate (short) or every defence with every mate "
                    "(full)");
    cmd->add_option("--format", o->format,
                    "epd: one EPD line a position (default); pgn: one PGN game a position, "
                    "with its whole solution and its tries as variations; popeye: one Popeye "
                    "input problem a position, the keys as a remark");
    cmd->add_flag("--keep-going", o->keep_going,
                  "A bad line of standard input is reported (line number and reason) and left "
                  "out, and the run goes on; the exit status is then 1");
    cmd->add_option("POSITION", o->positions,
                    "FEN or EPD positions (castling field -), or - to read lines from "
                    "standard input");
    cmd->callback([o, cmd] {
        o->depth_given = cmd->count("--depth") > 0;
        set_command_status(run_solve(*o));
    });
}
