#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/epd.h"
#include "notation/fen.h"
#include "notation/pgn.h"

namespace {

std::vector<EpdOperation> operations_of(const std::string& text) {
    Position p;
    std::vector<EpdOperation> operations;
    std::string error;
    EXPECT_TRUE(read_epd("4k3/8/8/8/8/8/8/3Q1K2 w - -" + text, p, operations, error)) << error;
    return operations;
}

std::string opcodes(const std::vector<EpdOperation>& operations) {
    std::string text;
    for (const EpdOperation& op : operations) text += op.opcode + ';';
    return text;
}

// What a line keeps: its words about the problem, not its claims about the solution, nor an
// id that only numbers it the way this system does.
TEST(Sources, KeptOperations) {
    const struct {
        const char* operations;
        const char* kept;
    } cases[] = {
        {"", ""},
        {" bm Qd7; dm 2; c1 \"x\"; c2 \"y\"; c3 \"z\";", ""},
        {" id \"Mate in 2 Test 1\";", ""},
        {" id \"Mate in 12\";", ""},
        {" id \"Mate in 2, Loyd\";", "id;"},
        {" id \"Mate in\";", "id;"},
        {" id \"Loyd 1858\"; c0 \"r\"; author \"a\"; source \"s\"; c4 \"k\"; acd 5;",
         "id;c0;author;source;c4;acd;"},
        {" c9 \"r\"; bm Qd7; noop; id \"n\";", "c9;noop;id;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operations);
        EXPECT_EQ(opcodes(source_operations(operations_of(c.operations))), c.kept);
    }
}

// The source's tags stand in the roster's places (Event, White) or after the FEN, backslashes
// escaped (an EPD string holds no quote); a game without them keeps the roster as it was.
TEST(Sources, PgnTags) {
    const struct {
        const char* operations;
        std::vector<PgnTag> tags;
    } cases[] = {
        {" c0 \"r\"; acd 5;", {}},
        {" id \"Loyd 12\";", {{"Event", "Loyd 12"}}},
        {R"( id "Loyd 12"; source "Le Sphinx"; author "S. \ Loyd"; annotator "me";)",
         {{"Event", "Le Sphinx"}, {"White", R"(S. \\ Loyd)"}, {"Annotator", "me"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operations);
        EXPECT_EQ(source_tags(operations_of(c.operations)), c.tags);
    }
    Position p;
    std::string error;
    ASSERT_TRUE(read_fen("k7/8/1K6/8/8/8/8/7R w - -", p, error)) << error;
    const std::string plain = write_pgn_game(p, 1, 3, {});
    EXPECT_EQ(write_pgn_game(p, 1, 3, {}, "", {}), plain);
    const std::string game = write_pgn_game(
        p, 1, 3, {}, "", {{"Event", "Le Sphinx"}, {"White", "S. Loyd"}, {"Annotator", "me"}});
    EXPECT_EQ(game,
              "[Event \"Le Sphinx\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"3\"]\n"
              "[White \"S. Loyd\"]\n[Black \"?\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
              "[FEN \"k7/8/1K6/8/8/8/8/7R w - - 0 1\"]\n[Annotator \"me\"]\n\n*\n\n");
}

}  // namespace
