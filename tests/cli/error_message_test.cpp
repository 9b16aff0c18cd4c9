#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "notation/utf8.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

// Whatever bytes the input holds, every refusal is one line that shows them escaped and sends
// no control byte to the terminal.
TEST(ErrorMessages, ControlBytesAreShownEscaped) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        const char* shown;
    } rows[] = {
        {"newline in an option value", {"generate", "--count", "1\n2"}, "", "\"1\\n2\""},
        {"escape sequence in an option value",
         {"generate", "--format", "\x1b[31mred"},
         "",
         "\\x1b[31mred"},
        {"tab and carriage return in an unknown command", {"so\tl\rve"}, "", "so\\tl\\rve"},
        {"newline in an unexpected argument", {"perft", "1", "8/8 w - -", "x\ny"}, "", "x\\ny"},
        {"NUL on standard input",
         {"solve", "-"},
         std::string("kbK5/pp6/1P6/8/8/8/8/R6\0 w - -\n", 31),
         "'\\x00'"},
        {"DEL and a bell in a position",
         {"solve", "kbK5/pp6/1P6/8/8/8/8/R6\x7f\a w - -"},
         "",
         "\\x7f\\x07"},
        {"newline in a workbook's input name",
         {"book", "--output", "unused.pdf", "no\nsuch"},
         "",
         "no\\nsuch"},
        {"NUL in a workbook's input",
         {"book", "--output", "unused.pdf", "-"},
         std::string("kbK5/pp6/1P6/8/8/8/8/R6\0 w - -\n", 31),
         "'\\x00'"},
        {"escape sequence in a diagram's position",
         {"diagram", "--output", "unused.png", "k7/8/8/8/8/8/8/K7 w - - \x1b[31m"},
         "",
         "\\x1b[31m"},
        // Bytes that are no UTF-8 are shown escaped too, so that the message is UTF-8 text;
        // so is a C1 control, which some terminals obey.
        {"bytes that are no UTF-8 in an option value",
         {"generate", "--format", "\xff\xfe\xc3"},
         "",
         "\\xff\\xfe\\xc3"},
        {"a byte-order mark past the first line",
         {"solve", "-"},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - -\n\xef\xbb\xbfkbK5/pp6/1P6/8/8/8/8/R7 w - -\n",
         "'\\xef'"},
        {"a C1 control",
         {"generate", "--format",
          "\xc2\x9b"
          "31m"},
         "",
         "\\xc2\\x9b31m"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun r = run_tool(row.args, row.input);
        EXPECT_EQ(r.status, 2);
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        for (const char c : r.err.substr(0, r.err.size() - 1))
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << r.err;
        EXPECT_TRUE(is_utf8(r.err)) << r.err;
        EXPECT_NE(r.err.find(row.shown), std::string::npos) << r.err;
    }
}

// A byte-order mark that an editor put at the start of an input is skipped: the first line
// reads as without it. Anywhere else it is refused as any stray character is.
TEST(ErrorMessages, ByteOrderMarkAtTheStartIsSkipped) {
    const std::string line = "kbK5/pp6/1P6/8/8/8/8/R7 w - -\n";
    const ToolRun plain = run_tool({"solve", "-"}, line);
    const ToolRun marked = run_tool({"solve", "-"}, "\xef\xbb\xbf" + line);
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, plain.out);
    const std::string pdf = temp_path("marked.pdf");
    const ToolRun book = run_tool({"book", "--output", pdf, "-"}, "\xef\xbb\xbf" + line);
    EXPECT_EQ(book.status, 0) << book.err;
    std::remove(pdf.c_str());
    EXPECT_EQ(run_tool({"solve", "-"}, line + "\xef\xbb\xbf" + line).status, 2);
}

// A reader that has gone is a failed write like any other, whatever the signal's state the
// tool starts with: one line and status 2, never a silent death by SIGPIPE.
TEST(ErrorMessages, ClosedPipeIsOneLineWithStatusTwo) {
    const char* const fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
    const std::vector<std::string> commands[] = {
        {"generate", "--count", "100000000", "--depth", "1", "--threads", "2"},
        {"solve", fen},
        {"perft", "1", fen},
        {"divide", "1", fen},
    };
    for (const bool signal_default : {true, false}) {
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(args[0] + (signal_default ? ", SIGPIPE default" : ", SIGPIPE ignored"));
            ToolOptions options;
            options.stdout_to_closed_pipe = true;
            options.pipe_signal_default = signal_default;
            options.kill_after_ms = 20000;
            const ToolRun r = run_tool_with(args, options);
            EXPECT_FALSE(r.signalled);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        }
    }
}

// An output name the system would refuse is refused before any input is read or any search
// made, so no finished work is lost at the save: every part within 255 bytes, the whole
// within the limit on a path.
TEST(ErrorMessages, OutputNamesAreCheckedBeforeAnyWork) {
    const std::string long_part(252, 'a');
    std::string deep;
    while (deep.size() < 4100) deep += "d/";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"generate", {"generate", "--count", "100000000", "--output", long_part + ".epd"}, "255"},
        {"generate, a part of the name",
         {"generate", "--count", "100000000", "--output", temp_path(long_part + ".epd")},
         "its part"},
        {"generate, the whole path", {"generate", "--output", deep + "x.epd"}, "4095"},
        {"merge, before reading", {"merge", "--output", long_part + ".epd", "/dev/null"}, "255"},
        {"book, before reading", {"book", "--output", long_part + ".pdf", "-"}, "255"},
        {"diagram, before reading the position",
         {"diagram", "--output", long_part + ".png", "no position"},
         "255"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ToolOptions at_once;
        at_once.input = "no position\n";
        at_once.kill_after_ms = 10000;
        const ToolRun r = run_tool_with(row.args, at_once);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
}

// A long value that a message quotes is cut after 60 characters, so that the line stays
// readable; the solve options and the output checks quote the same way.
TEST(ErrorMessages, LongQuotedValuesAreCut) {
    const std::string value(70, 'b');
    const std::string cut = "\"" + value.substr(0, 60) + "...\"";
    const struct {
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"solve option", {"solve", "--rule", value, "8/8/8/8/8/8/8/8 w - -"}},
        {"output name", {"generate", "--output", std::string(252, 'b') + ".epd"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun r = run_tool(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(cut), std::string::npos) << r.err;
    }
}

}  // namespace
