#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

// The options typed most have short forms, and each takes its value in every GNU form: the
// short name and the value apart or joined (-o FILE, -oFILE), the long name and the value
// apart or after '=' (--output FILE, --output=FILE). Every form runs as the long one does.
TEST(ShortOptions, EveryGnuFormRunsAlike) {
    const char* const morphy = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> forms;  // the first is the long form, apart
    } rows[] = {
        {"generate",
         {{"generate", "--count", "3", "--depth", "1", "--seed", "7"},
          {"generate", "-n", "3", "-d", "1", "-s", "7"},
          {"generate", "-n3", "-d1", "-s7"},
          {"generate", "--count=3", "--depth=1", "--seed=7"}}},
        {"solve",
         {{"solve", "--depth", "2", morphy},
          {"solve", "-d", "2", morphy},
          {"solve", "-d2", morphy}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun first = run_tool(row.forms.front());
        EXPECT_EQ(first.status, 0) << first.err;
        for (const std::vector<std::string>& form : row.forms) {
            const ToolRun r = run_tool(form);
            EXPECT_EQ(r.status, first.status) << r.err;
            EXPECT_EQ(r.out, first.out);
            EXPECT_EQ(r.err, first.err);
        }
    }

    // The output in each of the four forms, for each command that writes a file.
    const std::string path = temp_path("short_output.txt");
    const std::string shard = temp_path("short_output.shard");
    ASSERT_EQ(run_tool({"generate", "--seed", "5", "--max-tested", "300", "--shard", "1/1",
                        "--output", shard})
                  .status,
              0);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
    } writers[] = {
        {"generate", {"generate", "-n", "2", "-s", "3"}, 0},
        {"merge", {"merge", "-n", "1000", shard}, 1},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        std::string expected;
        for (const std::vector<std::string>& output : {std::vector<std::string>{"--output", path},
                                                       {"--output=" + path},
                                                       {"-o", path},
                                                       {"-o" + path}}) {
            std::vector<std::string> args = w.args;
            args.insert(args.begin() + 1, output.begin(), output.end());
            std::remove(path.c_str());
            const ToolRun r = run_tool(args);
            EXPECT_EQ(r.status, w.status) << r.err;
            const std::string written = file_text(path);
            EXPECT_FALSE(written.empty());
            if (expected.empty()) expected = written;
            EXPECT_EQ(written, expected);
        }
    }
    for (const char* command : {"book", "diagram"}) {
        SCOPED_TRACE(command);
        const std::string drawn =
            temp_path(std::string("short_") + command + (command[0] == 'b' ? ".pdf" : ".png"));
        std::remove(drawn.c_str());
        const ToolRun r = command[0] == 'b' ? run_tool({"book", "-o", drawn, "-"}, morphy)
                                            : run_tool({"diagram", "-o" + drawn, morphy});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(file_text(drawn).empty());
        std::remove(drawn.c_str());
    }
    std::remove(path.c_str());
    std::remove(shard.c_str());
}

// A short option wants its value as the long one does: none at all, or an empty one, is
// refused with the long name.
TEST(ShortOptions, ValuesAreCheckedAsTheLongOnes) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"generate", "-n", ""}, "--count needs a value"},
        {{"generate", "-d", "9"}, "--depth"},
        {{"generate", "-o"}, "--output"},
        {{"generate", "-s", "x"}, "--seed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[1]);
        const ToolRun r = run_tool(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
}

}  // namespace
