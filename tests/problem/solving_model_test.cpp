#include "problem/solving_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/makemove.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/directmate.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"
#include "tests/support/problems.h"

namespace {

Position position_of(const std::string& fen) {
    Position p;
    std::string error;
    EXPECT_TRUE(read_fen(fen, p, error)) << error;
    return p;
}

// Whether the side to move forces mate within moves: by the plain finder on small trees, else
// by the solver on a cleared table, so no answer the model's own calls left behind is read.
bool forces(Position& p, int moves, bool plain) {
    if (moves < 1) return false;
    return plain ? brute_force::forces_mate_within(p, moves) : mates_within(p, moves);
}

bool move_forces(Position& p, Move m, int moves, bool plain) {
    if (plain) return brute_force::move_forces_mate_within(p, m, moves);
    const UndoRecord undo = make_move(p, m);
    bool wins = brute_force::is_mate(p);
    if (!wins && moves > 1) {
        const std::vector<Move> replies = legal_moves(p);
        wins = !replies.empty();
        for (Move r : replies) {
            const UndoRecord ru = make_move(p, r);
            wins = wins && mates_within(p, moves - 1);
            unmake_move(p, r, ru);
        }
    }
    unmake_move(p, m, undo);
    return wins;
}

int quickest(Position& p, int moves, bool plain) {
    for (int m = 1; m <= moves; ++m)
        if (forces(p, m, plain)) return m;
    return 0;
}

// Every answer of every reachable position, checked against the definitions: right exactly
// when the move forces mate in the moves left, every defence holds out longest, every wrong
// move's reply escapes and is the only escape exactly when it "refutes". At the start the
// refutations are the tries' ones. Returns how many answers of each kind were seen.
struct Seen {
    int right = 0, solved = 0, refutes = 0, no_mate = 0, not_mate = 0, stalemate = 0;
};

void check_model(const Position& start, int depth, bool plain, Seen& seen) {
    const std::vector<ReachedPosition> reached = reachable_positions(start, depth);
    ASSERT_FALSE(reached.empty());
    EXPECT_TRUE(reached[0].position == start);
    EXPECT_EQ(reached[0].moves_left, depth);
    for (const ReachedPosition& r : reached) {
        Position p = r.position;
        const int left = r.moves_left;
        SCOPED_TRACE(write_fen(p) + " moves left " + std::to_string(left));
        const std::vector<Move> legal = legal_moves(p);
        ASSERT_EQ(r.answers.size(), legal.size());
        for (std::size_t i = 0; i < legal.size(); ++i) {
            const ReachedPosition::Answer& a = r.answers[i];
            ASSERT_EQ(a.move, legal[i]);
            SCOPED_TRACE(write_system_move(a.move, p));
            const MoveVerdict& v = a.verdict;
            EXPECT_EQ(v.is_right(), move_forces(p, a.move, left, plain));
            const UndoRecord undo = make_move(p, a.move);
            const std::vector<Move> replies = legal_moves(p);
            switch (v.reason) {
                case MoveVerdict::solved:
                    ++seen.solved;
                    EXPECT_TRUE(brute_force::is_mate(p));
                    EXPECT_EQ(a.next, -1);
                    break;
                case MoveVerdict::right: {
                    ++seen.right;
                    ASSERT_NE(std::find(replies.begin(), replies.end(), v.reply), replies.end());
                    EXPECT_EQ(v.mates_left, left - 1);
                    int longest = 0;
                    for (Move reply : replies) {
                        const UndoRecord ru = make_move(p, reply);
                        longest = std::max(longest, quickest(p, left - 1, plain));
                        unmake_move(p, reply, ru);
                    }
                    const UndoRecord ru = make_move(p, v.reply);
                    EXPECT_EQ(quickest(p, left - 1, plain), longest);
                    ASSERT_GE(a.next, 0);
                    EXPECT_TRUE(reached[a.next].position == p);
                    EXPECT_EQ(reached[a.next].moves_left, left - 1);
                    unmake_move(p, v.reply, ru);
                    break;
                }
                case MoveVerdict::stalemate:
                    ++seen.stalemate;
                    EXPECT_TRUE(replies.empty());
                    EXPECT_EQ(king_attacked(p, p.side_to_move), 0);
                    break;
                case MoveVerdict::refutes:
                case MoveVerdict::no_mate:
                case MoveVerdict::not_mate: {
                    ++(v.reason == MoveVerdict::refutes   ? seen.refutes
                       : v.reason == MoveVerdict::no_mate ? seen.no_mate
                                                          : seen.not_mate);
                    EXPECT_EQ(a.next, -1);
                    int escapes = 0;
                    for (Move reply : replies) {
                        const UndoRecord ru = make_move(p, reply);
                        const bool escaped = !forces(p, left - 1, plain);
                        unmake_move(p, reply, ru);
                        escapes += escaped;
                        if (reply == v.reply) {
                            EXPECT_TRUE(escaped) << "the reply does not defeat it";
                        }
                    }
                    ASSERT_NE(std::find(replies.begin(), replies.end(), v.reply), replies.end());
                    EXPECT_EQ(v.reason == MoveVerdict::refutes, escapes == 1);
                    EXPECT_EQ(v.reason == MoveVerdict::not_mate, left == 1 && escapes > 1);
                    if (v.reason == MoveVerdict::no_mate) {
                        EXPECT_EQ(v.mates_left, left - 1);
                    }
                    break;
                }
                case MoveVerdict::illegal:
                    ADD_FAILURE() << "a legal move judged illegal";
            }
            unmake_move(p, a.move, undo);
        }
    }
    // The refutations at the start are the tries' own.
    Position p = start;
    std::vector<Try> refuted;
    for (const ReachedPosition::Answer& a : reached[0].answers)
        if (a.verdict.reason == MoveVerdict::refutes)
            refuted.push_back({a.move, a.verdict.reply, {a.verdict.reply}});
    const std::vector<Try> tries = lone_refutation_tries(p, depth);
    ASSERT_EQ(refuted.size(), tries.size());
    for (std::size_t i = 0; i < tries.size(); ++i) {
        EXPECT_EQ(refuted[i].move, tries[i].move);
        EXPECT_EQ(refuted[i].refutation, tries[i].refutation);
    }
}

struct ModelRow {
    const char* name;
    const char* fen;
    int depth;
};

const ModelRow model_rows[] = {
    {"Morphy: zugzwang key, two tries", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 2},
    {"Morphy as a mate in 4: short mates, many right moves", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 4},
    {"dual after the key", "8/8/8/8/8/3K4/6Q1/1k6 w - -", 2},
    {"threat key", "6k1/8/8/6K1/8/8/8/3Q4 w - -", 2},
    {"Black to move", "r7/8/8/8/8/1p6/PP6/KBk5 b - -", 2},
    {"Black to move, Black's own solution lines", "2n5/3r4/8/6P1/8/2k5/8/K7 b - -", 2},
    {"en-passant key", "8/2K5/p7/kpP4R/pp6/8/8/8 w - b6", 1},
    {"a pawn given up en passant", "8/P1p4P/2p3pp/8/2Kp2P1/k7/4PQ2/8 w - -", 2},
    {"castling key", "8/8/4B3/4Q3/8/5k2/8/4K2R w K -", 1},
    {"castling key of a mate in 2", "8/8/8/8/4R3/6k1/3P4/4K2R w K -", 2},
    {"en-passant key of a mate in 2", "3k4/8/2K5/3pP3/2Q5/8/8/8 w - d6", 2},
    {"castling defence", "4k2r/K6R/5p2/8/8/8/5p2/5Q2 w k -", 2},
    {"promotion to queen and rook", "k7/2P5/1K6/8/8/8/8/8 w - -", 1},
    {"underpromotion", "bb6/kpP5/pp6/8/8/8/8/7K w - -", 1},
    {"stalemating moves", "k7/8/8/5K2/2Q5/8/8/8 w - -", 2},
    {"mate in 1: a single reply is a try", "7k/8/5K2/8/8/8/8/R7 w - -", 1},
    {"no mate at all", "k7/8/8/8/8/8/8/K7 w - -", 2},
    {"Loyd, mate in 3", "8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -", 3},
    {"Williams, mate in 3: promotions", "k7/P6Q/8/8/8/8/p6p/K6R w - -", 3},
    {"Rutberg, mate in 3: many tries", "8/kq1R4/3R4/8/7p/7Q/8/K7 w - -", 3},
    {"mate in 3, rook and king", "8/8/k7/3K4/8/7R/8/8 w - -", 3},
    {"rook and king as a mate in 4: waiting moves are right", "8/8/8/8/4K3/6R1/8/7k w - -", 4},
    {"queen, rook and knight as a mate in 5", "8/8/3R4/8/7Q/6n1/6K1/2k5 w - -", 5},
};

}  // namespace

TEST(SolvingModel, AgreesWithTheDefinitionsOnATable) {
    Seen seen;
    for (const ModelRow& row : model_rows) {
        SCOPED_TRACE(row.name);
        const Position start = position_of(row.fen);
        const bool plain = row.depth <= 2 || (row.depth == 3 && std::popcount(start.occupied) <= 6);
        check_model(start, row.depth, plain, seen);
    }
    // The table reaches every kind of answer.
    EXPECT_GT(seen.right, 0);
    EXPECT_GT(seen.solved, 0);
    EXPECT_GT(seen.refutes, 0);
    EXPECT_GT(seen.no_mate, 0);
    EXPECT_GT(seen.not_mate, 0);
    EXPECT_GT(seen.stalemate, 0);
}

TEST(SolvingModel, AgreesWithTheDefinitionsOnGeneratedProblems) {
    Seen seen;
    for (int depth = 1; depth <= 3; ++depth) {
        for (const Problem& problem :
             accepted_problems(depth, problem_material(depth), depth == 3 ? 3 : 8, 31)) {
            SCOPED_TRACE(problem.board_text);
            check_model(position_of(problem.board_text), depth, depth <= 2, seen);
        }
    }
    EXPECT_GT(seen.right, 0);
    EXPECT_GT(seen.refutes, 0);
}

// Playing Morphy's problem as a person would: a try is refuted and changes nothing, the key is
// answered, take-back and start-again return, the mate ends it.
TEST(SolvingModel, PlaysAProblemThrough) {
    const Position start = position_of("kbK5/pp6/1P6/8/8/8/8/R7 w - -");
    SolvingModel model(start, 2);
    Position p = start;
    EXPECT_EQ(model.hint(), square_at("a1"));
    EXPECT_EQ(model.solution().keys.size(), 1u);

    const MoveVerdict tried = model.play(move_by_name(p, "a1a5"));
    EXPECT_EQ(tried.reason, MoveVerdict::refutes);
    Position after = start;
    make_move(after, move_by_name(start, "a1a5"));
    EXPECT_EQ(write_system_move(tried.reply, after), "a6");
    EXPECT_EQ(wrong_move_reason(tried), "refutes it");
    EXPECT_TRUE(model.played().empty());
    EXPECT_EQ(model.moves_left(), 2);

    EXPECT_EQ(model.play(move_by_name(p, "c8d7")).reason, MoveVerdict::no_mate);
    EXPECT_EQ(wrong_move_reason(model.judge(move_by_name(p, "c8d7"))), "no mate in 1 after this");
    EXPECT_EQ(model.play(move_value("a8a7")).reason, MoveVerdict::illegal);

    const MoveVerdict key = model.play(move_by_name(p, "a1a6"));
    ASSERT_EQ(key.reason, MoveVerdict::right);
    ASSERT_EQ(model.played().size(), 2u);
    EXPECT_EQ(model.moves_left(), 1);
    Position now = model.position();
    const std::vector<Move> mates = right_moves(now, 1);
    ASSERT_FALSE(mates.empty());
    EXPECT_EQ(model.hint(), move_from(hint_move(now, 1)));
    const MoveVerdict wrong = model.play(move_by_name(now, "c8d7"));
    EXPECT_EQ(wrong.reason, MoveVerdict::not_mate);
    EXPECT_EQ(wrong_move_reason(wrong), "it does not mate");

    EXPECT_TRUE(model.take_back());
    EXPECT_TRUE(model.position() == start);
    EXPECT_FALSE(model.take_back());

    model.play(move_by_name(p, "a1a6"));
    now = model.position();
    EXPECT_EQ(model.play(mates.front()).reason, MoveVerdict::solved);
    EXPECT_TRUE(model.solved());
    EXPECT_EQ(model.hint(), no_square);
    EXPECT_EQ(model.judge(mates.front()).reason, MoveVerdict::illegal);
    EXPECT_TRUE(model.take_back());
    EXPECT_FALSE(model.solved());
    EXPECT_TRUE(model.position() == now);
    model.start_again();
    EXPECT_TRUE(model.played().empty());
    EXPECT_TRUE(model.position() == start);
}
