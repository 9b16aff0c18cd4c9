#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problem/problem_game.h"
#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

const char* const morphy = "kbK5/pp6/1P6/8/8/8/8/R7 w - -";
const char* const morphy_black = "r7/8/8/8/8/1p6/PP6/KBk5 b - -";
const char* const healey = "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - -";
const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -";
const char* const two_rooks = "7k/8/6K1/8/8/8/8/RR6 w - -";
// O-O mates: the rook checks from f1.
const char* const castling_mate = "8/8/4B3/4Q3/8/5k2/8/4K2R w K -";

struct SolveRow {
    const char* name;
    std::vector<std::string> args;
    std::string output;
};

// Runs solve with the row's arguments and checks its status and output; the run is returned
// for what a table checks beyond them.
ToolRun expect_solve_row(const SolveRow& row) {
    std::vector<std::string> args = {"solve"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.output);
    return r;
}

}  // namespace

TEST(SolveCommand, LinesForBothRules) {
    const SolveRow rows[] = {
        {"a mate in two, either side to move",
         {"--depth", "2", morphy, morphy_black},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 2 Test 1\";\n"
         "r7/8/8/8/8/1p6/PP6/KBk5 b - - bm Ra3; dm 2; id \"Mate in 2 Test 2\";\n"},
        {"generator rule accepts the same mate in two",
         {"--rule", "generator", morphy, morphy_black},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; id \"Mate in 2 Test 1\";\n"
         "r7/8/8/8/8/1p6/PP6/KBk5 b - - bm Ra3; id \"Mate in 2 Test 2\";\n"},
        {"short variations spoil nothing for composers, but the generator stops at them",
         {"--depth", "3", healey},
         "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - - bm Rh1; dm 3; id \"Mate in 3 Test "
         "1\";\n"},
        {"the generator's shorter mate",
         {"--depth", "3", "--rule", "generator", healey},
         "8/1n3Np1/1N4Q1/1bkP4/p1p2p2/P1P2R2/3P2PK/B2R4 w - - c0 \"shorter mate\"; id \"Mate "
         "in 3 Test 1\";\n"},
        {"no mate",
         {"--depth", "3", kiwipete},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - c0 \"no mate in 3\"; id "
         "\"Mate in 3 Test 1\";\n"},
        {"no mate, generator rule",
         {"--depth", "3", "--rule", "generator", kiwipete},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - c0 \"no mate in 3\"; id "
         "\"Mate in 3 Test 1\";\n"},
        {"every mate in one is a key",
         {"--depth", "1", two_rooks},
         "7k/8/6K1/8/8/8/8/RR6 w - - bm Ra8# Rb8#; dm 1; id \"Mate in 1 Test 1\";\n"},
        {"a mate in one is too short for the generator's mate in two",
         {"--rule", "generator", two_rooks},
         "7k/8/6K1/8/8/8/8/RR6 w - - c0 \"shorter mate\"; id \"Mate in 2 Test 1\";\n"},
        {"a checking key refused",
         {"--depth", "1", "--rule", "generator", "--no-check-first", two_rooks},
         "7k/8/6K1/8/8/8/8/RR6 w - - c0 \"key move refused by filter\"; id \"Mate in 1 Test "
         "1\";\n"},
        {"two keys refused by --one-solution",
         {"--depth", "1", "--rule", "generator", "--one-solution", two_rooks},
         "7k/8/6K1/8/8/8/8/RR6 w - - c0 \"key move refused by filter\"; id \"Mate in 1 Test "
         "1\";\n"},
        {"the en-passant field and counters",
         {"--depth", "1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"},
         "4k3/8/8/3pP3/8/8/8/4K3 w - d6 c0 \"no mate in 1\"; id \"Mate in 1 Test 1\";\n"},
        {"castling mates, and without the right it does not",
         {"--depth", "1", castling_mate, "8/8/4B3/4Q3/8/5k2/8/4K2R w - -"},
         "8/8/4B3/4Q3/8/5k2/8/4K2R w K - bm O-O#; dm 1; id \"Mate in 1 Test 1\";\n"
         "8/8/4B3/4Q3/8/5k2/8/4K2R w - - c0 \"no mate in 1\"; id \"Mate in 1 Test 2\";\n"},
        {"castling mates, generator rule, standard notation",
         {"--depth", "1", "--rule", "generator", "--notation", "standard", castling_mate},
         "8/8/4B3/4Q3/8/5k2/8/4K2R w K - bm O-O#; id \"Mate in 1 Test 1\";\n"},
    };
    for (const SolveRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(expect_solve_row(row).err, "");
    }
}

// Morphy's mate in two, checked on a board: the a7 pawn is pinned once the rook stands on a6
// and the king has no square, so Black has bxa6 and the six bishop moves (pawn first, then
// targets from c7 on), and every one of them is mated at once.
const char* const morphy_tree =
    "  1. Ra6\n"
    "    1... bxa6\n"
    "      2. b7#\n"
    "    1... Bc7\n"
    "      2. Rxa7#\n"
    "    1... Bd6\n"
    "      2. Rxa7#\n"
    "    1... Be5\n"
    "      2. Rxa7#\n"
    "    1... Bf4\n"
    "      2. Rxa7#\n"
    "    1... Bg3\n"
    "      2. Rxa7#\n"
    "    1... Bh2\n"
    "      2. Rxa7#\n";

// The tree follows each position's EPD line exactly when the rule in force finds key moves.
TEST(SolveCommand, TreeFollowsTheKeyMoves) {
    const SolveRow rows[] = {
        {"standard rule",
         {"--tree", morphy},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 2 Test 1\";\n" +
             std::string(morphy_tree)},
        {"Black to move: numbered from 1...",
         {"--tree", morphy_black},
         "r7/8/8/8/8/1p6/PP6/KBk5 b - - bm Ra3; dm 2; id \"Mate in 2 Test 1\";\n"
         "  1... Ra3\n"
         "    2. bxa3\n"
         "      2... b2#\n"
         "    2. Bh7\n"
         "      2... Rxa2#\n"
         "    2. Bg6\n"
         "      2... Rxa2#\n"
         "    2. Bf5\n"
         "      2... Rxa2#\n"
         "    2. Be4\n"
         "      2... Rxa2#\n"
         "    2. Bd3\n"
         "      2... Rxa2#\n"
         "    2. Bc2\n"
         "      2... Rxa2#\n"},
        {"generator rule, then a position it refuses",
         {"--tree", "--rule", "generator", morphy, two_rooks},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; id \"Mate in 2 Test 1\";\n" +
             std::string(morphy_tree) +
             "7k/8/6K1/8/8/8/8/RR6 w - - c0 \"shorter mate\"; id \"Mate in 2 Test 2\";\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_solve_row(row);
    }

    // The composers' rule proves Healey's mate in three, short variations and all, where the
    // generator's rule sees a shorter mate and shows no tree. A short variation shows its
    // quickest mate: after 1... Nd8, 2. d4+ also mates in time, but Qd6 mates at once.
    const ToolRun standard = run_tool({"solve", "--tree", "--depth", "3", healey});
    const ToolRun generator =
        run_tool({"solve", "--tree", "--depth", "3", "--rule", "generator", healey});
    const std::vector<std::string> lines = lines_of(standard.out);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], "  1. Rh1");
    EXPECT_NE(standard.out.find("    1... Nd8\n      2. Qd6#\n    1... Nd6\n      2. Qxd6#\n"),
              std::string::npos)
        << standard.out;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("    ", 0), 0u) << lines[i];  // one key, all below it
    }
    EXPECT_EQ(lines_of(generator.out).size(), 1u) << generator.out;
}

// The analysis options add to what the rule finds; a position without a key gets no themes
// but still its tries. The standard notation rewrites every move, tree and tries included.
TEST(SolveCommand, TriesThemesAndNotation) {
    const char* const promotion = "k7/2P5/1K6/8/8/8/8/8 w - -";
    const char* const threat = "6k1/8/8/6K1/8/8/8/3Q4 w - -";
    const std::string morphy_line =
        "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 2 Test 1\";\n";
    const std::string morphy_tries = "  Rxa7+? Bxa7!\n  Ra5? a6!\n";
    const char* const dual = "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - -";
    const std::string dual_line =
        "4k3/8/6R1/5Q2/3p4/7p/8/K7 w - - bm Rg7; dm 2; id \"Mate in 2 Test 1\";\n";
    const std::string dual_tries = "  Rg8+? Ke7!\n  Qf7+? Kxf7!\n  Qe6+? Kd8!\n";
    const SolveRow rows[] = {
        {"tries", {"--tries", "--max-refutations", "1", morphy}, morphy_line + morphy_tries},
        {"tree, then tries",
         {"--tree", "--tries", "--max-refutations", "1", morphy},
         morphy_line + morphy_tree + morphy_tries},
        {"themes of a zugzwang",
         {"--themes", morphy},
         "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; c1 \"mateIn2 quietMove sacrifice zugzwang "
         "uniqueKey setPlay economical miniature\"; id \"Mate in 2 Test 1\";\n"},
        {"themes and the threat",
         {"--themes", threat},
         "6k1/8/8/6K1/8/8/8/3Q4 w - - bm Kg6; dm 2; c1 \"mateIn2 quietMove flightTaking threat "
         "pureMate modelMate idealMate uniqueKey addedMate economical miniature\"; c2 \"threat "
         "Qd8#\"; id \"Mate in 2 Test 1\";\n"},
        {"no key: nothing added",
         {"--themes", "--tries", "--depth", "3", kiwipete},
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - c0 \"no mate in 3\"; id "
         "\"Mate in 3 Test 1\";\n"},
        {"no key, but a try",
         {"--tries", "--themes", "8/4R3/5k2/K3n3/8/8/4Qr2/8 w - -"},
         "8/4R3/5k2/K3n3/8/8/4Qr2/8 w - - c0 \"no mate in 2\"; id \"Mate in 2 Test 1\";\n"
         "  Qxe5+? Kg6!\n"},
        // c8=N and c8=B leave only Kb8, Kc6 only Ka7.
        {"standard notation everywhere",
         {"--notation", "standard", "--depth", "1", "--tree", "--tries", "--max-refutations", "1",
          "--themes", promotion},
         "k7/2P5/1K6/8/8/8/8/8 w - - bm c8=Q# c8=R#; dm 1; c1 \"mateIn1 check promotion "
         "economical miniature\"; id "
         "\"Mate in 1 Test 1\";\n"
         "  1. c8=Q#\n  1. c8=R#\n  c8=N? Kb8!\n  c8=B? Kb8!\n  Kc6? Ka7!\n"},
        {"standard notation, generator rule",
         {"--notation", "standard", "--depth", "1", "--rule", "generator", promotion},
         "k7/2P5/1K6/8/8/8/8/8 w - - bm c8=Q# c8=R#; id \"Mate in 1 Test 1\";\n"},
        {"the short solution: the key with its threat, the defence that changes the mate",
         {"--solution", "short", "--tries", "--max-refutations", "1", dual},
         dual_line + "  1. Rg7! (2. Qc8#)\n    1... Kd8 2. Qf8#\n" + dual_tries},
        {"the full solution: every defence, every mate",
         {"--solution", "full", "--max-refutations", "1", dual},
         dual_line + "  1. Rg7! (2. Qc8#)\n    1... d3 2. Qc8#\n    1... h2 2. Qc8#\n"
                     "    1... Kd8 2. Qf8#, 2. Qd7#\n"
                     "  1. Rg8+?\n    1... Ke7!\n"
                     "  1. Qf7+?\n    1... Kd8 2. Rg8#\n    1... Kxf7!\n"
                     "  1. Qe6+?\n    1... Kf8 2. Rg8#\n    1... Kd8!\n"},
        // Up to three refutations by default, as Popeye's option try with defence 3 gives them.
        {"every refutation of every try",
         {"--tries", dual},
         dual_line + "  Rg8+? Ke7!\n  Rd6? d3!, h2!, Ke7!\n  Re6+? Kd8!, Kd7!\n"
                     "  Qc8+? Ke7!, Kf7!\n  Qf8+? Kxf8!, Kd7!\n  Qd7+? Kf8!, Kxd7!\n"
                     "  Qf7+? Kxf7!\n  Qe6+? Kd8!\n  Qf6? d3!, h2!, Kd7!\n"},
        {"at most two refutations",
         {"--tries", "--max-refutations", "2", dual},
         dual_line + "  Rg8+? Ke7!\n  Re6+? Kd8!, Kd7!\n  Qc8+? Ke7!, Kf7!\n"
                     "  Qf8+? Kxf8!, Kd7!\n  Qd7+? Kf8!, Kxd7!\n  Qf7+? Kxf7!\n  Qe6+? Kd8!\n"},
        // Were Black to pass, Qc7 and Kxa2 would mate in time: the stalemate alone refutes.
        {"tries refuted by stalemate",
         {"--tries", "--depth", "3", "--max-refutations", "1", "k7/P6Q/8/8/8/8/p6p/K6R w - -"},
         "k7/P6Q/8/8/8/8/p6p/K6R w - - bm Kb2; dm 3; id \"Mate in 3 Test 1\";\n"
         "  Kxa2? stalemate\n  Qb7+? Kxb7!\n  Qc7? stalemate\n  Qe4+? Kxa7!\n"},
        {"the system's notation by default",
         {"--depth", "1", "--tries", "--max-refutations", "1", promotion},
         "k7/2P5/1K6/8/8/8/8/8 w - - bm c8q# c8r#; dm 1; id \"Mate in 1 Test 1\";\n"
         "  c8n? Kb8!\n  c8b? Kb8!\n  Kc6? Ka7!\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expect_solve_row(row);
    }
    // As "no key, but a try" shows, the help must not promise tries only with key moves.
    const ToolRun help = run_tool({"solve", "--help"});
    const std::size_t tries = help.out.find("--tries");
    ASSERT_NE(tries, std::string::npos);
    const std::string tries_help = help.out.substr(tries, help.out.find('\n', tries) - tries);
    EXPECT_EQ(tries_help.find("key"), std::string::npos) << tries_help;
}

// The keys, or why there are none, as remarks; the options that Black to move and castling
// men need.
TEST(SolveCommand, PopeyeFormat) {
    expect_solve_row({"no mate, then Black to move",
                      {"--format", "popeye", "--depth", "3", "--themes", kiwipete, morphy_black},
                      "BeginProblem\n"
                      "Title Mate in 3 Test 1\n"
                      "Remark #3 (16+16) Forsyth "
                      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -\n"
                      "Remark Key none, no mate in 3\n"
                      "Pieces\n"
                      "  White Ke1 Qf3 Ra1h1 Bd2e2 Se5c3 Pd5e4a2b2c2f2g2h2\n"
                      "  Black Ke8 Qe7 Ra8h8 Bg7a6 Sb6f6 Pa7c7d7f7e6g6b4h3\n"
                      "Stipulation #3\n"
                      "Option NoCastling e1a1h1e8a8h8\n"
                      "NextProblem\n"
                      "Title Mate in 3 Test 2\n"
                      "Remark #3 (4+3) Forsyth r7/8/8/8/8/1p6/PP6/KBk5 b - -\n"
                      "Remark Key Ra3\n"
                      "Pieces\n"
                      "  White Ka1 Bb1 Pa2b2\n"
                      "  Black Kc1 Ra8 Pb3\n"
                      "Stipulation #3\n"
                      "Option HalfDuplex\n"
                      "Remark Themes mateIn2 quietMove sacrifice zugzwang uniqueKey dual setPlay "
                      "missingMate economical miniature\n"
                      "EndProblem\n"});
    // Many keys: the remark goes on over lines that Popeye reads (its limit is near 256).
    const ToolRun many = run_tool({"solve", "--format", "popeye", "--depth", "2", "--themes",
                                   "6rk/PP1PPPnp/1N1BN2P/7R/4B3/2Q5/P3KP2/6R1 w - -"});
    EXPECT_EQ(many.status, 0) << many.err;
    for (const std::string& line : lines_of(many.out)) EXPECT_LE(line.size(), 250u) << line;
    EXPECT_NE(many.out.find("Remark Key a8=Q"), std::string::npos);
    // A bad line of standard input ends the run; the problems written before it are closed,
    // so that Popeye solves them.
    const ToolRun stopped =
        run_tool({"solve", "--format", "popeye", "-"}, std::string(morphy) + "\n8/8/8 w - -\n");
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, run_tool({"solve", "--format", "popeye", morphy}).out);
    const ToolRun refused = run_tool({"solve", "--format", "popeye", "--tree", morphy});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
}

// One game a position, arguments and standard input numbered together, as the library writes
// it for the position at the line's depth (its dm, its id's, else its shortest mate) or at
// --depth; lines that book refuses are refused the same way, and so are the options whose
// output the game holds already.
TEST(SolveCommand, PgnFormat) {
    const std::string input = std::string(morphy) + " bm Ra6; id \"Mate in 2 Test 7\";\n";
    const ToolRun r =
        run_tool({"solve", "--format", "pgn", castling_mate, morphy_black, "-"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, write_problem_pgn(castling_mate, 1, 1) +
                         write_problem_pgn(morphy_black, 2, 2) + write_problem_pgn(morphy, 2, 3));
    const ToolRun themed =
        run_tool({"solve", "--format", "pgn", "--themes", "--depth", "3", morphy});
    EXPECT_EQ(themed.out, write_problem_pgn(morphy, 3, 1,
                                            "mateIn2 quietMove sacrifice zugzwang uniqueKey dual "
                                            "setPlay missingMate economical miniature"));

    const struct {
        std::vector<std::string> args;
        std::string input, message;
    } refused[] = {
        {{"--tries", morphy}, "", "--tries"},
        {{"--tree", morphy}, "", "--tree"},
        {{"--check-legal", morphy}, "", "--check-legal"},
        {{std::string(morphy) + " dm 3;"},
         "",
         "position 1 \"kbK5/pp6/1P6/8/8/8/8/R7 w - - dm 3;\": dm 3 is false: the shortest forced "
         "mate is in 2"},
        {{"-"},
         std::string(morphy) + " bm Rxa7+;\n",
         "line 1 of standard input: bm \"Rxa7+\" is false: the moves that force mate in 2 are Ra6"},
        {{"--depth", "1", morphy}, "", "White has no forced mate in 1"},
        {{"k7/8/8/8/8/8/8/K7 w - -"}, "", "White has no forced mate in 5 moves or fewer"},
        {{"-"}, "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm;\n", "line 1 of standard input"},
    };
    for (const auto& row : refused) {
        std::vector<std::string> args = {"solve", "--format", "pgn"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun run = run_tool(args, row.input);
        EXPECT_EQ(run.status, 2) << row.message;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
}

// EPD lines on standard input: operations ignored, blank lines skipped, numbered in order
// together with the positions given as arguments.
TEST(SolveCommand, ReadsStandardInput) {
    const std::string input =
        std::string(morphy) + " bm Ra6; id \"Mate in 2 Test 7\";\n\n" + two_rooks + " 0 1\n";
    const ToolRun r = run_tool({"solve", morphy_black, "-"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "r7/8/8/8/8/1p6/PP6/KBk5 b - - bm Ra3; dm 2; id \"Mate in 2 Test 1\";");
    EXPECT_EQ(lines[1], "kbK5/pp6/1P6/8/8/8/8/R7 w - - bm Ra6; dm 2; id \"Mate in 2 Test 2\";");
    const std::string tail = "; dm 1; id \"Mate in 2 Test 3\";";
    ASSERT_GT(lines[2].size(), tail.size());
    EXPECT_EQ(lines[2].substr(lines[2].size() - tail.size()), tail);
}

// Mates in 4 and 5 with the options of the shallower ones: keys, tries (with one and with two
// refutations) and threat as Popeye 4.104 finds them; the generator's rule with its filters;
// Popeye's input with the themes.
TEST(SolveCommand, MatesInFourAndFive) {
    const char* rook_pair = "5n2/8/8/8/R1R5/K5k1/8/8 w - -";
    const struct {
        std::vector<std::string> args;
        const char* out;
    } rows[] = {
        {{"--depth", "4", "--tries", "--themes", "--solution", "short", "--notation", "standard",
          rook_pair},
         "5n2/8/8/8/R1R5/K5k1/8/8 w - - bm Kb2; dm 4; c1 \"mateIn4 quietMove threat pureMate "
         "modelMate uniqueKey addedMate economical miniature\"; c2 \"threat Ra3+\"; id \"Mate in 4 "
         "Test 1\";\n"
         "  1. Kb2! (2. Ra3+; checking threat)\n"
         "    threat 2. Ra3+\n"
         "      2... Kf2 3. Rc2+\n"
         "        3... Ke1 4. Ra1#\n"
         "      2... Kg2 3. Rc2+\n"
         "        3... Kf1 4. Ra1#\n"
         "      2... Kh2 3. Rc2+\n"
         "        3... Kg1 4. Ra1#\n"
         "    1... Kf2 2. Ra3 (3. Rc2+; checking threat) (refutes 1. Rc3+?)\n"
         "  Kb4? Kf3!, Kf2!\n"
         "  Kb3? Kf3!, Kf2!\n"
         "  Rab4? Kf3!, Kf2!\n"
         "  Rc3+? Kf2!\n"},
        {{"--depth", "4", "--rule", "generator", "--one-solution", "--no-check-first", rook_pair},
         "5n2/8/8/8/R1R5/K5k1/8/8 w - - bm Kb2; id \"Mate in 4 Test 1\";\n"},
        {{"--depth", "3", "--rule", "generator", rook_pair},
         "5n2/8/8/8/R1R5/K5k1/8/8 w - - c0 \"no mate in 3\"; id \"Mate in 3 Test 1\";\n"},
        {{"--depth", "5", "--rule", "generator", rook_pair},
         "5n2/8/8/8/R1R5/K5k1/8/8 w - - c0 \"shorter mate\"; id \"Mate in 5 Test 1\";\n"},
        {{"--depth", "5", "--format", "popeye", "--themes", "Q7/8/8/7k/8/8/2K5/8 w - -"},
         "BeginProblem\nTitle Mate in 5 Test 1\nRemark #5 (2+1) Forsyth Q7/8/8/7k/8/8/2K5/8 w - -\n"
         "Remark Key Qg8\nPieces\n  White Kc2 Qa8\n  Black Kh5\nStipulation #5\n"
         "Remark Themes mateIn5 quietMove flightTaking threat pureMate modelMate idealMate "
         "uniqueKey "
         "dual addedMate economical miniature\n"
         "EndProblem\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        std::vector<std::string> args = {"solve"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun r = run_tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.out);
    }
}

// A line's own operations (its id, author, source, remarks, anything else) are written back
// after what solve finds, in their order; the input's claims (bm, dm) and analysis (c1 to
// c3) give way to solve's own, an id of this system's "Mate in N ..." form to the number
// in input order, and a remark to the reason when no key is found.
TEST(SolveCommand, SourcesAreKept) {
    const std::string source =
        " id \"Loyd 12\"; author \"S. Loyd\"; source \"Le Sphinx, 1858\"; c0 \"a; b\"; acd 5;";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string output;
    } rows[] = {
        {"every source operation kept, false claims replaced",
         {"-"},
         std::string(morphy) + " bm Ra5; dm 3;" + source + "\n",
         std::string(morphy) + " bm Ra6; dm 2;" + source + "\n"},
        {"the same from an argument",
         {std::string(morphy) + " dm 1;" + source},
         "",
         std::string(morphy) + " bm Ra6; dm 2;" + source + "\n"},
        {"the system's id renumbered, other operations kept around it",
         {morphy_black, "-"},
         std::string(morphy) + " c0 \"Morphy\"; id \"Mate in 2 Test 7\"; pv Ra6;\n",
         std::string(morphy_black) + " bm Ra3; dm 2; id \"Mate in 2 Test 1\";\n" + morphy +
             " bm Ra6; dm 2; c0 \"Morphy\"; pv Ra6; id \"Mate in 2 Test 2\";\n"},
        {"no key: the reason takes the remark's place",
         {"--depth", "1", "-"},
         std::string(morphy) + " c0 \"Morphy\"; id \"Morphy 1\";\n",
         std::string(morphy) + " c0 \"no mate in 1\"; id \"Morphy 1\";\n"},
        {"themes and legality are solve's own",
         {"--themes", "--check-legal", "-"},
         std::string(morphy) + " c1 \"check\"; c2 \"threat Ra7#\"; c3 \"illegal: x\"; id \"M\";\n",
         std::string(morphy) +
             " bm Ra6; dm 2; c1 \"mateIn2 quietMove sacrifice zugzwang uniqueKey setPlay "
             "economical miniature\"; id \"M\";\n"},
        {"Popeye: the id as title, author and source, the rest as remarks",
         {"--format", "popeye", "-"},
         std::string(morphy) + source + "\n",
         "BeginProblem\n"
         "Title Loyd 12\n"
         "Remark #2 (3+4) Forsyth kbK5/pp6/1P6/8/8/8/8/R7 w - -\n"
         "Remark Key Ra6\n"
         "Author S. Loyd\n"
         "Origin Le Sphinx, 1858\n"
         "Remark a; b\n"
         "Remark acd 5\n"
         "Pieces\n"
         "  White Kc8 Ra1 Pb6\n"
         "  Black Ka8 Bb8 Pa7b7\n"
         "Stipulation #2\n"
         "EndProblem\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"solve"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun r = run_tool(args, row.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.output);
    }

    // Popeye reads no line past its limit: a long source or remark goes on over Remark lines,
    // whole.
    const ToolRun popeye =
        run_tool({"solve", "--format", "popeye", "-"},
                 std::string(morphy) + " id \"" + std::string(260, 'i') + "\"; source \"" +
                     std::string(300, 'o') + "\"; c0 \"" + std::string(120, 'r') + " " +
                     std::string(200, 'r') + "\";\n");
    EXPECT_EQ(popeye.status, 0) << popeye.err;
    for (const std::string& line : lines_of(popeye.out)) EXPECT_LE(line.size(), 250u) << line;
    std::string joined;  // the remarks' text without its blanks, where lines split it
    for (const std::string& line : lines_of(popeye.out))
        if (line.rfind("Remark ", 0) == 0)
            for (char c : line.substr(7))
                if (c != ' ') joined += c;
    for (const std::string& whole :
         {"Title" + std::string(260, 'i'), "Origin" + std::string(300, 'o'), std::string(320, 'r')})
        EXPECT_NE(joined.find(whole), std::string::npos) << whole.substr(0, 10);

    // A game: the source as Event, the author as White, the rest of the roster and the
    // moves as for the bare position.
    const ToolRun game = run_tool({"solve", "--format", "pgn", "-"}, std::string(morphy) + source);
    EXPECT_EQ(game.status, 0) << game.err;
    std::string expected = write_problem_pgn(morphy, 2, 1);
    for (const auto& [plain, kept] : {std::pair<std::string, std::string>{
                                          "[Event \"Mate in 2\"]", "[Event \"Le Sphinx, 1858\"]"},
                                      {"[White \"?\"]", "[White \"S. Loyd\"]"}})
        expected.replace(expected.find(plain), plain.size(), kept);
    EXPECT_EQ(game.out, expected);
}

TEST(SolveCommand, BadInputIsRefusedBeforeAnyOutput) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        const char* names;
    };
    const Row rows[] = {
        {"no position", {"solve"}, "", "no position"},
        {"depth 0", {"solve", "--depth", "0", morphy}, "", "--depth"},
        {"depth 6",
         {"solve", "--depth", "6", morphy},
         "",
         "--depth must be a whole number from 1 to 5"},
        {"no refutation", {"solve", "--max-refutations", "0", morphy}, "", "--max-refutations"},
        {"unknown rule", {"solve", "--rule", "helpmate", morphy}, "", "helpmate"},
        {"unknown notation", {"solve", "--notation", "figurine", morphy}, "", "figurine"},
        {"unknown format", {"solve", "--format", "xml", morphy}, "", "--format"},
        {"unknown solution form", {"solve", "--solution", "long", morphy}, "", "--solution"},
        {"empty solution form", {"solve", "--solution", "", morphy}, "", "--solution"},
        {"filters with the standard rule", {"solve", "--no-check-first", morphy}, "", "generator"},
        {"unknown option", {"solve", "--fast", morphy}, "", "--fast"},
        {"castling right without its rook",
         {"solve", morphy, "4k3/8/8/8/8/8/8/R3K2R w KQkq -"},
         "",
         "castling right k"},
        {"bad FEN after a good one", {"solve", morphy, "8/8/8 w - -"}, "", "position 2"},
        {"- twice", {"solve", "-", "-"}, std::string(morphy) + "\n", "once"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun r = run_tool(row.args, row.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(row.names), std::string::npos) << r.err;
    }
}

TEST(SolveCommand, UnwritableOutputIsAnError) {
    const ToolRun r = run_tool({"solve", morphy}, "", "/dev/full");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// LF, CR LF and a lone CR all end a line; operations may make a line long.
TEST(SolveCommand, EveryLineEndOfStandardInput) {
    const std::string long_comment = " c0 \"" + std::string(5000, 'x') + "\";";
    std::string expected;
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string input = std::string(morphy) + long_comment + end + two_rooks + " 0 1" +
                                  end + end + morphy_black;
        const ToolRun r = run_tool({"solve", "-"}, input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines_of(r.out).size(), 3u) << r.out;
        if (expected.empty()) expected = r.out;
        EXPECT_EQ(r.out, expected);
    }
}

// Lines are answered as they are read: a bad line stops the run with its number, after the
// answers to the lines before it. With --keep-going it is reported the same way, left out, and
// the lines after it are answered (numbered on from the answers written), ending with status
// 1; a line past the limit still ends the run, as nothing after it can be read.
TEST(SolveCommand, BadLineOfStandardInputEndsTheAnswers) {
    const std::string first = std::string(morphy) + "\n";
    const std::string last = std::string("\n") + two_rooks + "\n";
    const struct {
        const char* name;
        std::string input;
        const char* names;
        bool fatal;
    } rows[] = {
        {"malformed position", first + "kbK5/pp6 w" + last, "line 2 of standard input: ", false},
        {"a second position on the line", first + morphy + " " + two_rooks + last,
         "line 2 of standard input: after the four position fields", false},
        {"a bad move counter", first + two_rooks + " 0 -1" + last, "line 2 of standard input: move",
         false},
        {"an operation without its ';'", first + morphy + " bm Ra6" + last, "does not end with ';'",
         false},
        {"a line past the limit", first + std::string(70000, ' ') + morphy + last,
         "line 2 of standard input is too long", true},
    };
    const std::string first_answer = run_tool({"solve", morphy}).out;
    const std::string both_answers = run_tool({"solve", morphy, two_rooks}).out;
    for (const auto& row : rows) {
        for (const bool keep_going : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (keep_going ? ", --keep-going" : ""));
            const ToolRun r =
                run_tool(keep_going ? std::vector<std::string>{"solve", "--keep-going", "-"}
                                    : std::vector<std::string>{"solve", "-"},
                         row.input);
            const bool goes_on = keep_going && !row.fatal;
            EXPECT_EQ(r.status, goes_on ? 1 : 2);
            EXPECT_EQ(r.out, goes_on ? both_answers : first_answer);
            EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
            EXPECT_NE(r.err.find(row.names), std::string::npos) << r.err;
        }
    }

    // Every bad line is reported, in order; good input alone exits 0.
    const ToolRun several =
        run_tool({"solve", "--keep-going", "-"}, "8/8 w - -\n" + first + "x\n" + morphy_black);
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(lines_of(several.out).size(), 2u) << several.out;
    const std::vector<std::string> reports = lines_of(several.err);
    ASSERT_EQ(reports.size(), 2u) << several.err;
    EXPECT_NE(reports[0].find("line 1 of standard input"), std::string::npos);
    EXPECT_NE(reports[1].find("line 3 of standard input"), std::string::npos);
    // Games too: a line book refuses (a false dm) is left out.
    const ToolRun games = run_tool({"solve", "--format", "pgn", "--keep-going", "-"},
                                   std::string(morphy) + " dm 3;\n" + first);
    EXPECT_EQ(games.status, 1);
    EXPECT_EQ(games.out, write_problem_pgn(morphy, 2, 1));
    EXPECT_NE(games.err.find("line 1 of standard input: dm 3 is false"), std::string::npos)
        << games.err;
    const ToolRun good = run_tool({"solve", "--keep-going", "-"}, first);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, first_answer);
}

TEST(SolveCommand, UnreadableStandardInputIsAnError) {
    ToolOptions folder, closed;
    folder.stdin_path = ::testing::TempDir();
    closed.stdin_closed = true;
    for (const ToolOptions& options : {folder, closed}) {
        SCOPED_TRACE(options.stdin_closed ? "closed" : "a folder");
        const ToolRun r = run_tool_with({"solve", "-"}, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("vornisk-cli: solve: cannot read standard input", 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
}
