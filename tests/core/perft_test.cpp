#include "core/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/tables.h"
#include "notation/fen.h"
#include "tests/support/board.h"
#include "tests/support/build.h"

namespace {

struct PerftRow {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t nodes;
    // Millions of nodes: run only in optimised builds, to keep sanitizer runs short.
    bool deep = false;
};

// First the positions without castling rights. "cpw" rows are from the chessprogramming wiki's
// perft page (position 3 as published; Kiwipete, 4 and 5 with their castling rights removed);
// "suite" rows from Peter Ellis Jones' perft suite (talkchess, 2012) and the promotion rows
// of the Ethereal/Sedlak suites as published. Every count, published or not, was confirmed
// (or, for the castling-free variants, obtained) with stockfish 15.1: "position fen <FEN>
// 0 1" then "go perft <depth>".
const PerftRow perft_rows[] = {
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 1, 14},
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 2, 191},
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3, 2812},
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"cpw 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083, true},
    // stockfish
    {"Kiwipete without castling", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -",
     3, 86677},
    {"Kiwipete without castling", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -",
     4, 3504849, true},
    // stockfish
    {"cpw 4 without castling", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w - -", 4,
     404587},
    {"cpw 4 without castling", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w - -", 5,
     15101375, true},
    // stockfish
    {"cpw 5 without castling", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w - -", 3, 59922},
    // Promotions on both sides, published counts.
    {"promotions, knights", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 4, 182838},
    {"promotions, knights", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 5, 3605103, true},
    {"promotions, three pawns", "8/PPP4k/8/8/8/8/4Kppp/8 w - -", 4, 89363},
    {"promotions, one pawn", "8/Pk6/8/8/8/8/6Kp/8 w - -", 5, 90606},
    // suite
    {"illegal en passant 1", "3k4/3p4/8/K1P4r/8/8/8/8 b - -", 5, 185429},
    {"illegal en passant 1", "3k4/3p4/8/K1P4r/8/8/8/8 b - -", 6, 1134888, true},
    {"illegal en passant 2", "8/8/4k3/8/2p5/8/B2P2K1/8 w - -", 5, 135655},
    {"en passant gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", 5, 206379},
    {"promote out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - -", 5, 266199},
    {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", 4, 31961},
    {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", 5, 1004658, true},
    {"promote to give check", "4k3/1P6/8/8/8/8/K7/8 w - -", 6, 217342},
    {"underpromote to give check", "8/P1k5/K7/8/8/8/8/8 w - -", 6, 92683},
    {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - -", 6, 2217},
    {"stalemate and checkmate 1", "8/k1P5/8/1K6/8/8/8/8 w - -", 7, 567584},
    {"stalemate and checkmate 2", "8/8/2k5/5q2/5n2/8/5K2/8 b - -", 4, 23527},
    // With castling rights, published counts: the chessprogramming wiki's start position,
    // Kiwipete and positions 4 and 5, and the castling rows of Peter Ellis Jones' suite.
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5, 4865609, true},
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324, true},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1, 48},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2, 2039},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603,
     true},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690,
     true},
    {"cpw 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
    {"cpw 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 5, 15833292, true},
    {"cpw 5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
    {"cpw 5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 4, 2103487, true},
    {"short castling gives check", "5k2/8/8/8/8/8/8/4K2R w K -", 6, 661072, true},
    {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q -", 6, 803711, true},
    {"castling, rights lost to a rook capture", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq -", 4, 1274206,
     true},
    {"castling prevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", 4, 1720476, true},
};

std::string divide_text(Position& p, int depth) {
    std::string text;
    divide(p, depth, [&text](Move m, std::uint64_t leaves) {
        text += move_text(m) + " " + std::to_string(leaves) + "\n";
        return true;
    });
    return text;
}

TEST(Perft, Suite) {
    for (const auto& row : perft_rows) {
        if (row.deep && !optimised_build) continue;
        SCOPED_TRACE(std::string(row.name) + ", depth " + std::to_string(row.depth) + ": " +
                     row.fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        // The bulk count decides legality from pins and checks; playing every leaf checks
        // make and unmake. Both must give the published counts.
        for (const LeafCount leaves : {LeafCount::bulk, LeafCount::make_every_leaf}) {
            SCOPED_TRACE(leaves == LeafCount::bulk ? "bulk" : "make every leaf");
            const std::uint64_t nodes = perft(p, row.depth, leaves);
            EXPECT_EQ(nodes, row.nodes) << "divide (compare with stockfish's go perft):\n"
                                        << (nodes == row.nodes ? "" : divide_text(p, row.depth));
            EXPECT_EQ(position_difference(p, before), "");
        }
    }
}

// Walks the whole tree and, at every node, checks that the parts of the core agree with
// each other: make and unmake, the rotated boards, the check tests, the narrow generators
// and the checkmate test.
struct CrossCheck {
    std::uint64_t leaves = 0;
    std::uint64_t checks = 0;
    std::uint64_t mates = 0;
    int failures = 0;

    void fail(const Position& p, const std::string& what) {
        // One clear report per fault is enough; the rest of the walk would repeat it.
        if (++failures <= 5) ADD_FAILURE() << what << " in " << write_fen_fields(p);
    }

    void walk(Position& p, int depth) {
        const Side side = p.side_to_move;
        const Square king = side == white ? p.white_king : p.black_king;
        Move list[move_list_capacity];
        Move* end = generate_moves(p, side, list);
        check_narrow_generators(p, list, end, king);
        const AttackKind kind = king_attacked(p, side);
        if (depth == 0) {
            ++leaves;
            if (kind) check_mate_test(p, has_legal_move(p, list, end));
            return;
        }
        bool any_legal = false;
        std::vector<Move> legal;
        for (Move* m = list; m != end; ++m) {
            const Position before = p;
            const UndoRecord undo = make_move(p, *m);
            if (const std::string fault = consistency_fault(p); !fault.empty())
                fail(before, "after " + move_text(*m) + ": " + fault);
            if (!king_attacked(p, side)) {
                any_legal = true;
                legal.push_back(*m);
                const bool gives = move_gives_check(p, *m) != 0;
                const bool attacked = king_attacked(p, p.side_to_move) != 0;
                if (gives != attacked)
                    fail(before, move_text(*m) + ": move_gives_check " + (gives ? "yes" : "no") +
                                     ", king_attacked " + (attacked ? "yes" : "no"));
                walk(p, depth - 1);
            }
            unmake_move(p, *m, undo);
            if (const std::string diff = position_difference(p, before); !diff.empty())
                fail(before, "taking back " + move_text(*m) + " changed " + diff);
        }
        if (kind) check_mate_test(p, any_legal);
        // is_legal_move leaves a castling's rook and the rights alone; the list must not show it.
        const MoveList listed(p);
        if (!std::equal(listed.begin(), listed.end(), legal.begin(), legal.end()))
            fail(p, "legal_moves gives " + move_list_text(listed.begin(), listed.end()));
    }

    static bool has_legal_move(Position& p, const Move* begin, const Move* end) {
        const Side side = p.side_to_move;
        for (const Move* m = begin; m != end; ++m) {
            const UndoRecord undo = make_move(p, *m);
            const bool legal = !king_attacked(p, side);
            unmake_move(p, *m, undo);
            if (legal) return true;
        }
        return false;
    }

    // In check: mate exactly when the full generator has no legal move; and the test leaves
    // the position as it found it.
    void check_mate_test(Position& p, bool any_legal) {
        ++checks;
        mates += !any_legal;
        const Position before = p;
        if (is_checkmated(p) == any_legal)
            fail(p, std::string("is_checkmated is not ") + (any_legal ? "false" : "true"));
        if (!(p == before)) fail(before, "is_checkmated changed the position");
    }

    // The captures are exactly the full list's captures and the blocks exactly its quiet
    // non-king moves onto the king's lines (promotions only with the king on its promotion
    // row), each in the full list's order.
    void check_narrow_generators(const Position& p, const Move* begin, const Move* end,
                                 Square king) {
        const Side side = p.side_to_move;
        const bool king_on_promotion_row = side == white ? king / 8 == 0 : king / 8 == 7;
        std::vector<Move> want_captures, want_blocks;
        for (const Move* m = begin; m != end; ++m) {
            const bool capture = p.board[move_to(*m)] != 0 || move_is_ep(*m);
            if (capture) {
                want_captures.push_back(*m);
            } else if (move_from(*m) != king && ((queen_rays[king] >> move_to(*m)) & 1) &&
                       (move_promotion(*m) == 0 || king_on_promotion_row)) {
                want_blocks.push_back(*m);
            }
        }
        Move list[move_list_capacity];
        Move* list_end = generate_captures(p, side, list);
        if (!std::equal(list, list_end, want_captures.begin(), want_captures.end()))
            fail(p, "generate_captures gives " + move_list_text(list, list_end));
        list_end = generate_blocks(p, side, king, list);
        if (!std::equal(list, list_end, want_blocks.begin(), want_blocks.end()))
            fail(p, "generate_blocks gives " + move_list_text(list, list_end));
    }
};

TEST(Perft, CrossCheckWalk) {
    const struct {
        const char* fen;
        int depth;
        std::uint64_t leaves;  // perft of the same depth, for a sanity check of the walk
    } walks[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -", 3, 86677},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w - -", 3, 9221},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 3, 9483},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", 4, 13931},
        {"8/k1P5/8/1K6/8/8/8/8 w - -", 5, 10857},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w - -", 3, 59922},
        // Castling: rights lost on the way, castling out of and through check refused, and
        // castlings whose rook gives check.
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", 3, 50509},
        {"5k2/8/8/8/8/8/8/4K2R w K -", 4, 6399},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", 4, 7418},
    };
    std::uint64_t checks = 0, mates = 0;
    for (const auto& w : walks) {
        SCOPED_TRACE(w.fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(w.fen, p, error)) << error;
        CrossCheck walk;
        walk.walk(p, w.depth);
        EXPECT_EQ(walk.leaves, w.leaves);
        checks += walk.checks;
        mates += walk.mates;
    }
    // The walk must have met both outcomes of the checkmate test many times to mean much.
    EXPECT_GT(checks, 1000u);
    EXPECT_GT(mates, 10u);
}

}  // namespace
