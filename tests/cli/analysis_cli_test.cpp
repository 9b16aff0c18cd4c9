#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/makemove.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/analysis.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

long long tested_of(const ToolRun& r) {
    long long found = -1, tested = -1;
    return std::sscanf(r.err.c_str(), "found %lld, tested %lld", &found, &tested) == 2 ? tested
                                                                                       : -1;
}

// An EPD line without its id and the c1 and c2 operations, which a filtered run renumbers or
// leaves out.
std::string board_and_keys(const std::string& line) {
    return line.substr(0, line.find(';') + 1);
}

bool has_theme(const std::string& line, const std::string& theme) {
    const std::size_t c1 = line.find(" c1 \"");
    if (c1 == std::string::npos) return false;
    std::string themes = " ";
    themes.append(line, c1 + 5, line.find('"', c1 + 5) - c1 - 5).append(" ");
    return themes.find(std::string(" ").append(theme).append(" ")) != std::string::npos;
}

// One EPD operation's operand: what follows "name " up to its ';', quotes removed.
std::string operand(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + " ");
    if (at == std::string::npos) return {};
    std::size_t begin = at + name.size() + 2, end = line.find(';', begin);
    if (line[begin] == '"') end = line.find('"', ++begin);
    return line.substr(begin, end - begin);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t b = text.find_first_not_of(' '); b != std::string::npos;) {
        const std::size_t e = std::min(text.find(' ', b), text.size());
        out.push_back(text.substr(b, e - b));
        b = text.find_first_not_of(' ', e);
    }
    return out;
}

const std::vector<std::string> quiet_run = {"generate", "--seed",  "11", "--material",
                                            "KQRvKR",   "--depth", "2",  "--themes"};

}  // namespace

// The filter keeps, in draw order, exactly the problems of the unfiltered run that have the
// themes, and tested counts every candidate drawn up to the last one kept, whatever the
// number of threads.
TEST(GenerateThemes, FilterKeepsTheRunsProblemsInDrawOrder) {
    const std::vector<std::string> filter = {"--theme",   "quietMove", "--no-theme",
                                             "uniqueKey", "--count",   "4"};
    const ToolRun one = run_tool(with(quiet_run, with(filter, {"--threads", "1"})));
    const ToolRun many = run_tool(with(quiet_run, with(filter, {"--threads", "4"})));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    const long long tested = tested_of(one);
    ASSERT_GT(tested, 0);

    // Unfiltered up to that candidate: the kept ones are its quiet problems with more than one
    // key, the last of them drawn last.
    const std::string bound = std::to_string(tested);
    const ToolRun all =
        run_tool(with(quiet_run, {"--count", "1000000", "--max-tested", bound, "--threads", "2"}));
    std::vector<std::string> expected;
    std::string last;
    for (const std::string& line : lines_of(all.out)) {
        last = line;
        if (has_theme(line, "quietMove") && !has_theme(line, "uniqueKey"))
            expected.push_back(board_and_keys(line));
    }
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(one.out)) kept.push_back(board_and_keys(line));
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(board_and_keys(last), kept.back());
}

// Read back as another program would: every bm move and every threat move in standard SAN,
// strictly, in its own position; the themes known names.
TEST(GenerateThemes, StandardNotationReadsBack) {
    for (const char* depth : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("depth ") + depth);
        const ToolRun r =
            run_tool({"generate", "--seed", "4", "--material", "KQRNPvKBPP", "--depth", depth,
                      "--count", "12", "--themes", "--notation", "standard"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& line : lines_of(r.out)) {
            SCOPED_TRACE(line);
            Position p;
            std::string error;
            ASSERT_TRUE(read_fen(line, p, error, true)) << error;
            std::vector<Move> keys;
            for (const std::string& san : words(operand(line, "bm"))) {
                keys.push_back(read_standard_san(p, san, error));
                EXPECT_NE(keys.back(), no_move) << error;
            }
            ASSERT_FALSE(keys.empty());
            const std::vector<std::string> themes = words(operand(line, "c1"));
            EXPECT_EQ(themes.front(), std::string("mateIn") + depth);
            for (const std::string& t : themes)
                EXPECT_NE(std::find(theme_names().begin(), theme_names().end(), t),
                          theme_names().end())
                    << t;
            const std::string threat = operand(line, "c2");
            EXPECT_EQ(!threat.empty(), has_theme(line, "threat"));
            if (threat.empty()) continue;
            // The threat is played after the first key and a pass.
            make_move(p, keys.front());
            p.side_to_move = 1 - p.side_to_move;
            p.ep_square = no_square;
            const std::vector<std::string> threat_words = words(threat);
            ASSERT_EQ(threat_words.front(), "threat");
            for (std::size_t i = 1; i < threat_words.size(); ++i)
                EXPECT_NE(read_standard_san(p, threat_words[i], error), no_move) << error;
        }
    }
}

TEST(GenerateThemes, PgnCarriesTheThemes) {
    const ToolRun epd = run_tool(with(quiet_run, {"--count", "3"}));
    const ToolRun pgn = run_tool(with(quiet_run, {"--count", "3", "--format", "pgn"}));
    ASSERT_EQ(pgn.status, 0) << pgn.err;
    std::vector<std::string> from_epd, from_pgn;
    for (const std::string& line : lines_of(epd.out))
        from_epd.push_back(std::string("[Themes \"").append(operand(line, "c1")).append("\"]"));
    for (const std::string& line : lines_of(pgn.out))
        if (line.rfind("[Themes ", 0) == 0) from_pgn.push_back(line);
    EXPECT_EQ(from_pgn, from_epd);
}

TEST(GenerateThemes, ImpossibleOrUnknownThemesAreRefused) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* names;
    } rows[] = {
        {"unknown name, with the known ones listed", {"--theme", "quietMove,fork"}, "quietMove"},
        {"an empty name", {"--no-theme", "dual,"}, "unknown theme \"\""},
        {"no name at all", {"--theme", ""}, "--theme needs a value"},
        {"no name at all to refuse", {"--no-theme", ""}, "--no-theme needs a value"},
        {"another length", {"--depth", "2", "--theme", "mateIn3"}, "mateIn3"},
        {"every problem's length refused", {"--depth", "2", "--no-theme", "mateIn2"}, "mateIn2"},
        {"wanted and refused", {"--theme", "dual", "--no-theme", "dual"}, "both"},
        {"a quiet mate in one", {"--depth", "1", "--theme", "quietMove"}, "quietMove"},
        {"a checking key without checks", {"--no-check-first", "--theme", "check"}, "check"},
        {"unknown notation", {"--notation", "long"}, "--notation"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun r = run_tool(with({"generate", "--seed", "1"}, row.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(row.names), std::string::npos) << r.err;
    }
    const ToolRun unknown = run_tool({"generate", "--theme", "fork"});
    for (const std::string& name : theme_names())
        EXPECT_NE(unknown.err.find(name), std::string::npos) << name;
}

// The filters the definitions of docs/analysis.md make impossible are refused at once, and
// allowed ones near them find a problem within a bounded run.
TEST(GenerateThemes, ImpossibleFiltersRefusedPossibleOnesFound) {
    const std::vector<std::string> refused[] = {
        {"--depth", "2", "--theme", "enPassant", "--material", "KPvKP"},
        {"--depth", "1", "--no-theme", "check"},
        {"--one-solution", "--no-theme", "uniqueKey"},
        {"--no-check-first", "--no-capture-first", "--no-theme", "quietMove"},
        {"--theme", "threat,zugzwang"},
        {"--theme", "check,quietMove"},
        {"--theme", "check,threat"},
        {"--theme", "underPromotion", "--no-theme", "promotion", "--material", "KPPvK"},
        {"--theme", "promotion", "--material", "KQvK"},
        {"--depth", "4", "--theme", "mateIn3"},
        {"--depth", "5", "--no-theme", "mateIn5"},
        {"--depth", "4", "--no-check-first", "--theme", "check"},
    };
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ToolOptions at_once;
        at_once.kill_after_ms = 10000;
        const ToolRun r = run_tool_with(with({"generate", "--seed", "1"}, args), at_once);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("the theme filters pass no problem"), std::string::npos) << r.err;
    }
    const std::vector<std::string> allowed[] = {
        {"--depth", "2", "--theme", "threat", "--no-theme", "check"},
        {"--depth", "2", "--theme", "zugzwang", "--material", "KRvKP"},
        {"--depth", "1", "--theme", "check,discoveredCheck", "--material", "KRBvKN"},
        {"--no-check-first", "--no-theme", "quietMove", "--material", "KQRvKN"},
        {"--no-check-first", "--no-theme", "threat", "--material", "KQvKP"},
        {"--depth", "1", "--theme", "underPromotion", "--material", "KRPPvKNN"},
        {"--one-solution", "--theme", "uniqueKey,capture", "--material", "KQvKN"},
        {"--depth", "4", "--theme", "mateIn4,zugzwang", "--material", "KQvKP"},
        {"--depth", "5", "--theme", "quietMove", "--no-theme", "dual"},
    };
    for (const std::vector<std::string>& args : allowed) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ToolOptions bounded;
        bounded.kill_after_ms = 30000;
        const ToolRun r = run_tool_with(
            with({"generate", "--seed", "1", "--threads", "2", "--max-tested", "2000000"}, args),
            bounded);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines_of(r.out).size(), 1u);
    }
}
