#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/makemove.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "problem/solution_lines.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

// What a poppler tool prints for a file.
std::string poppler(const std::string& tool, const std::string& arguments) {
    std::string text;
    FILE* pipe = ::popen((tool + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

int page_count(const std::string& pdf) {
    const std::string info = poppler("pdfinfo", pdf);
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string page_text(const std::string& pdf, int first, int last) {
    return poppler("pdftotext", "-f " + std::to_string(first) + " -l " + std::to_string(last) +
                                    " " + pdf + " -");
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Every key of a board text, in standard SAN without its check mark.
std::vector<std::string> standard_keys(const std::string& board_text, int depth) {
    Solution solution;
    std::string error;
    EXPECT_TRUE(solution_lines(board_text, depth, solution, error)) << error;
    std::vector<std::string> keys;
    for (const SolutionMove& key : solution.keys) {
        std::string san = write_standard_san(key.move, solution.start);
        while (san.back() == '+' || san.back() == '#') san.pop_back();
        keys.push_back(san);
    }
    return keys;
}

std::string generated(int count, int depth, const std::string& material) {
    const ToolRun run = run_tool({"generate", "--count", std::to_string(count), "--depth",
                                  std::to_string(depth), "--material", material, "--seed", "11"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

}  // namespace

// Thirteen problems at six a page: three pages of diagrams, numbered and captioned in order,
// then the solutions with every key.
TEST(BookCommand, DiagramPagesThenSolutions) {
    const std::string epd = generated(13, 2, "KQRvKN");
    const std::string pdf = temp_path("thirteen.pdf");
    const ToolRun run = run_tool({"book", "--per-page", "6", "--output", pdf, "-"}, epd);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const int pages = page_count(pdf);
    ASSERT_GE(pages, 4);

    const std::vector<std::string> lines = lines_of(epd);
    ASSERT_EQ(lines.size(), 13u);
    for (int page = 1; page <= 3; ++page) {
        std::string text = "\n";
        text += page_text(pdf, page, page);
        for (int i = 1; i <= 13; ++i) {
            // At a line's start, so that 1 is not found in 11.
            std::string caption = "\n";
            caption += std::to_string(i) + ". White to move, mate in 2";
            const bool on_this_page = (i - 1) / 6 + 1 == page;
            EXPECT_EQ(text.find(caption) != std::string::npos, on_this_page)
                << "problem " << i << " on page " << page;
        }
    }
    EXPECT_NE(page_text(pdf, 1, 1).find("Mate in 2: 13 problems"), std::string::npos);

    const std::string solutions = page_text(pdf, 4, pages);
    EXPECT_NE(solutions.find("Solutions"), std::string::npos);
    for (int i = 0; i < 13; ++i) {
        const std::string board_text = lines[i].substr(0, lines[i].find(" bm "));
        EXPECT_NE(solutions.find(std::to_string(i + 1) + "."), std::string::npos);
        for (const std::string& key : standard_keys(board_text, 2))
            EXPECT_NE(solutions.find("1. " + key), std::string::npos) << key << " of " << i + 1;
    }
}

// The depth comes from dm, else from the id, else from the shortest mate; themes from c1.
// Full solutions are those of solve --solution full: threat or zz, every defence (a man's
// moves answered alike as one), every mate; on letter paper.
TEST(BookCommand, CaptionsThemesAndFullSolutions) {
    const std::string input =
        "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 2 Test 1\";\n"
        "\n"
        "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - - c1 \"quietMove sacrifice\"; "
        "id \"Mate in 3 Test 2\";\n"
        "r7/8/8/8/8/1p6/PP6/KBk5 b - -\n"
        "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -\n";
    const std::string pdf = temp_path("captions.pdf");
    const ToolRun run =
        run_tool({"book", "--paper", "letter", "--solutions", "full", "--output", pdf}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(poppler("pdfinfo", pdf).find("612 x 792"), std::string::npos);
    const std::string text = page_text(pdf, 1, page_count(pdf));
    for (const char* expected :
         {"1. White to move, mate in 2", "2. White to move, mate in 3", "quietMove sacrifice",
          "3. Black to move, mate in 2", "1. Ra6! zz", "1... bxa6 2. b7#", "1... B~ 2. Rxa7#",
          "1. Rh1! zz", "1... Ra3! zz", "2. bxa3 b2#", "1. Rg7! (2. Qc8#)",
          "1... Kd8 2. Qf8#, 2. Qd7#"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// Short solutions, the default: each key with its threat and the defences that change the
// mate; the defences that leave the threat alone are left out.
TEST(BookCommand, ShortSolutionsShowTheThreatAndTheChangedMates) {
    const std::string pdf = temp_path("short.pdf");
    const ToolRun run = run_tool({"book", "--output", pdf}, "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = page_text(pdf, 1, page_count(pdf));
    EXPECT_NE(text.find("1. Rg7! (2. Qc8#)"), std::string::npos) << text;
    EXPECT_NE(text.find("1... Kd8 2. Qf8#"), std::string::npos) << text;
    EXPECT_EQ(text.find("1... d3"), std::string::npos) << text;
    std::remove(pdf.c_str());
}

// The title, the themes and the counts as the options ask; side marks are on unless turned
// off. A title that is not one line of text is refused.
TEST(BookCommand, TitleThemesAndCounts) {
    const std::string input =
        "kbK5/pp6/1P6/8/8/8/8/R7 w - - c1 \"mateIn2 quietMove\"; dm 2;\n"
        "r7/8/8/8/8/1p6/PP6/KBk5 b - - dm 2;\n";
    const std::string pdf = temp_path("options.pdf");
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> shown, left_out;
    } rows[] = {
        {{}, {"Mate in 2: 2 problems", "mateIn2 quietMove"}, {"#2"}},
        {{"--title", "Christmas puzzles", "--no-themes", "--counts"},
         {"Christmas puzzles\n", "1. White to move, mate in 2\n#2 (3+4)",
          "2. Black to move, mate in 2\n#2 (4+3)"},
         {"problems", "quietMove"}},
        {{"--no-side-marks"}, {"mateIn2 quietMove"}, {}},
        {{"--side-marks"}, {"mateIn2 quietMove"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.options));
        std::vector<std::string> args = {"book", "--output", pdf};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const ToolRun run = run_tool(args, input);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string text = page_text(pdf, 1, 1);
        for (const std::string& s : row.shown) EXPECT_NE(text.find(s), std::string::npos) << s;
        for (const std::string& s : row.left_out) EXPECT_EQ(text.find(s), std::string::npos) << s;
        std::remove(pdf.c_str());
    }
    // The document's own title is the page's.
    ASSERT_EQ(run_tool({"book", "--title", "Christmas puzzles", "--output", pdf}, input).status, 0);
    EXPECT_NE(poppler("pdfinfo", pdf).find("Christmas puzzles\nCreator:"), std::string::npos);
    std::remove(pdf.c_str());
    // UTF-8 beyond ASCII is text like any other; bytes that are not UTF-8 are refused.
    ASSERT_EQ(
        run_tool({"book", "--title", "Probl\u00e8mes d\u2019\u00e9t\u00e9 \u265a", "--output", pdf},
                 input)
            .status,
        0);
    std::remove(pdf.c_str());
    for (const std::string& title :
         {std::string("two\nlines"), std::string(201, 'x'), std::string("\xff\xfe"),
          std::string("\xc0\xaf overlong"), std::string("\xed\xa0\x80 surrogate"),
          std::string("cut \xc3"),
          // Line and paragraph separators and C1 controls would break the heading too.
          std::string("line\u2028separator"), std::string("paragraph\u2029separator"),
          std::string("next\u0085line"), std::string("csi\u009b31m")}) {
        const ToolRun run = run_tool({"book", "--title", title, "--output", pdf}, input);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("book: --title "), std::string::npos) << run.err;
        EXPECT_FALSE(exists(pdf));
    }
}

// Mates in 4 and 5 are read, captioned and solved as the shallower ones: the depth from dm,
// from the id or from the shortest mate, their claims checked at their own depth.
TEST(BookCommand, MatesInFourAndFive) {
    const std::string pdf = temp_path("moremovers.pdf");
    const std::string input =
        "1k6/8/4B3/p1Rp4/N7/2K5/8/8 w - - bm Bxd5; dm 4; id \"Mate in 4 Test 1\";\n"
        "8/4K3/8/6p1/8/8/6Q1/4k3 w - - id \"Mate in 5 Test 2\";\n"
        "8/8/p7/k7/8/5K2/2Q5/8 w - -\n";
    const ToolRun run = run_tool({"book", "--counts", "--output", pdf}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = page_text(pdf, 1, page_count(pdf));
    for (const char* expected :
         {"Mate in 4 to 5: 3 problems", "1. White to move, mate in 4\n#4 (4+3)",
          "2. White to move, mate in 5\n#5 (2+2)", "3. White to move, mate in 5\n#5 (2+2)",
          "1. Bxd5!", "1. Kd6!", "1. Qb1!"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    std::remove(pdf.c_str());
    const struct {
        const char* line;
        const char* message;
    } false_claims[] = {
        {"1k6/8/4B3/p1Rp4/N7/2K5/8/8 w - - dm 3;", "White has no forced mate in 3"},
        {"1k6/8/4B3/p1Rp4/N7/2K5/8/8 w - - dm 5;",
         "dm 5 is false: the shortest forced mate is in 4"},
        {"1k6/8/4B3/p1Rp4/N7/2K5/8/8 w - - bm Bxd5 Rc8+; dm 4;",
         "bm \"Bxd5 Rc8+\" is false: the moves that force mate in 4 are Bxd5"},
        {"8/8/8/4k3/8/8/8/R3K3 w - -", "White has no forced mate in 5 moves or fewer"},
    };
    for (const auto& row : false_claims) {
        const ToolRun refused = run_tool({"book", "--output", pdf}, std::string(row.line) + "\n");
        EXPECT_EQ(refused.status, 2) << row.line;
        EXPECT_NE(refused.err.find(row.message), std::string::npos) << refused.err;
        EXPECT_FALSE(exists(pdf));
    }
}

// A line that is no position, or not a mate, is refused with its number; no PDF or web page is
// left behind, and bad options are refused before any input is read. The page (by its name)
// gets the same refusals as the PDF, word for word.
TEST(BookCommand, RefusesBadInputAndOptions) {
    for (const char* name : {"refused.pdf", "refused.html"}) {
        SCOPED_TRACE(name);
        const std::string pdf = temp_path(name);
        struct Row {
            std::vector<std::string> args;
            std::string input;
            std::string message;
        };
        const Row rows[] = {
            {{"book", "--output", pdf},
             "kbK5/pp6/1P6/8/8/8/8/R7 w - -\n\nnot a position\n",
             "line 3 of standard input"},
            {{"book", "--output", pdf},
             "k7/8/8/8/8/8/8/K7 w - - id \"Mate in 2 Test 1\";\n",
             "line 1 of standard input: White has no forced mate in 2"},
            {{"book", "--output", pdf}, "", "no problem"},
            // A mate in 1 claimed as a mate in 3 would be captioned so.
            {{"book", "--output", pdf},
             "kbK5/pp6/1P6/8/8/8/8/R7 w - -\nk7/8/1K6/8/8/8/8/7R w - - bm Rh8#; dm 3;\n",
             "line 2 of standard input: dm 3 is false: the shortest forced mate is in 1"},
            // Deeper claims too: this is a mate in 4.
            {{"book", "--output", pdf},
             "8/3k4/8/8/8/8/8/KR5R w - - dm 5;\n",
             "line 1 of standard input: dm 5 is false: the shortest forced mate is in 4"},
            {{"book", "--output", pdf},
             "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra5; dm 2;\n",
             "line 1 of standard input: bm \"Ra5\" is false: the moves that force mate in 2 are "
             "Ra6"},
            {{"book", "--output", pdf},
             "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6 Qh5; id \"Mate in 2 Test 1\";\n",
             "bm names \"Qh5\", no move of this position"},
            {{"book", "--per-page", "0", "--output", pdf}, "", "--per-page"},
            {{"book", "--paper", "a5", "--output", pdf}, "", "--paper"},
            {{"book", "--solutions", "long", "--output", pdf}, "", "--solutions"},
            {{"book", "--output", pdf, temp_path("missing.epd")}, "", "cannot open"},
            {{"book", "--output", temp_path("no-such-folder/") + name},
             "kbK5/pp6/1P6/8/8/8/8/R7 w - -\n",
             "its folder is missing or not writable"},
        };
        for (const Row& row : rows) {
            const ToolRun run = run_tool(row.args, row.input);
            EXPECT_EQ(run.status, 2) << row.message;
            EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            EXPECT_FALSE(exists(pdf)) << row.message;
        }
    }
}

// A refused line leaves an earlier page as it was; a good run replaces it whole, through a
// temporary file beside it that is gone afterwards.
TEST(BookCommand, WebPageIsWrittenWholeOrNotAtAll) {
    const std::string folder = temp_path("page-folder");
    ::mkdir(folder.c_str(), 0755);
    const std::string page = folder + "/problems.html";
    {
        FILE* f = std::fopen(page.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("an earlier page\n", f);
        std::fclose(f);
    }
    const auto text_of = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    const std::string morphy = "kbK5/pp6/1P6/8/8/8/8/R7 w - -\n";
    ToolRun run = run_tool({"book", "--output", page}, morphy + "8/8/8/8/8/8/8/8 w - -\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(text_of(page), "an earlier page\n");
    run = run_tool({"book", "--output", page}, morphy);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string html = text_of(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
    // Nothing for the browser to fetch: no element names a file or an address.
    EXPECT_EQ(html.find(" src="), std::string::npos);
    EXPECT_EQ(html.find(" href="), std::string::npos);
    EXPECT_NE(html.find("data-fen=\"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1\""), std::string::npos);
    EXPECT_EQ(run_tool({"book", "--output", page}, morphy).status, 0);
    // Only the page is left in its folder: no temporary file.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    EXPECT_EQ(names, std::vector<std::string>{"problems.html"});
}

// True claims pass however they are written: bm in either notation, in any order, with or
// without check marks, and solve's keys within its depth beside a shorter dm.
TEST(BookCommand, TrueClaimsPass) {
    const std::string pdf = temp_path("claims.pdf");
    const std::string input =
        "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 3 Test 1\";\n"
        "k7/2P5/1K6/8/8/8/8/8 w - - bm c8=R c8q#; dm 1;\n" +
        run_tool({"solve", "--depth", "3", "--notation", "standard", "k7/8/1K6/8/8/8/8/7R w - -"})
            .out;
    const ToolRun run = run_tool({"book", "--output", pdf}, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(page_text(pdf, 1, 1).find("3 problems"), std::string::npos);
    std::remove(pdf.c_str());
}

// Input is framed as solve frames standard input: every line end, a bounded line, and a read
// that fails is an error rather than an empty input.
TEST(BookCommand, ReadsLinesAsSolveDoes) {
    const std::string pdf = temp_path("framed.pdf");
    const std::string morphy = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const ToolRun run =
            run_tool({"book", "--output", pdf}, morphy + end + end + morphy + " 0 1" + end);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(page_text(pdf, 1, 1).find("2 problems"), std::string::npos);
        std::remove(pdf.c_str());
    }

    ToolOptions too_long, folder, closed;
    too_long.input = morphy + "\n" + morphy + " c0 \"" + std::string(70000, 'x') + "\";\n";
    folder.stdin_path = ::testing::TempDir();
    closed.stdin_closed = true;
    const struct {
        const char* name;
        std::vector<std::string> args;
        ToolOptions options;
        const char* message;
    } rows[] = {
        {"a line past the limit",
         {"book", "--output", pdf},
         too_long,
         "book: line 2 of standard input is too long"},
        {"a folder as standard input",
         {"book", "--output", pdf},
         folder,
         "book: cannot read standard input: "},
        {"standard input closed",
         {"book", "--output", pdf, "-"},
         closed,
         "book: cannot read standard input: "},
        {"a folder as input file",
         {"book", "--output", pdf, ::testing::TempDir()},
         {},
         "book: cannot read "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = run_tool_with(row.args, row.options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find(row.message), 13u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_FALSE(exists(pdf));
    }
}
