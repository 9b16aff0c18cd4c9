#include "core/makemove.h"

#include <gtest/gtest.h>

#include <string>

#include "core/movegen.h"
#include "notation/fen.h"
#include "tests/support/board.h"

namespace {

// Plays the move, checks the record's invariants after it, takes it back and checks that
// nothing is left changed. Returns the position as it stood after the move.
Position play_and_take_back(Position& p, Move m, UndoRecord& undo) {
    const Position before = p;
    undo = make_move(p, m);
    const Position after = p;
    EXPECT_EQ(consistency_fault(after), "") << "after " << move_text(m);
    unmake_move(p, m, undo);
    EXPECT_EQ(position_difference(p, before), "") << "after taking back " << move_text(m);
    return after;
}

struct MoveCase {
    const char* name;
    const char* placement;
    Side side;
    const char* ep_before;
    const char* move;
    int captured;
    const char* ep_after;
    const char* placement_after;
};

TEST(MakeMove, PlacementCapturedPieceAndEnPassantSquare) {
    const MoveCase cases[] = {
        {"quiet move clears a set ep square", "4k3/8/8/3pP3/8/8/8/4K3", white, "d6", "e1e2", 0, "-",
         "4k3/8/8/3pP3/8/8/4K3/8"},
        {"double step sets ep behind the pawn", "4k3/8/8/8/8/8/4P3/4K3", white, "-", "e2e4", 0,
         "e3", "4k3/8/8/8/4P3/8/8/4K3"},
        {"single step leaves no ep", "4k3/8/8/8/8/8/4P3/4K3", white, "-", "e2e3", 0, "-",
         "4k3/8/8/8/8/4P3/8/4K3"},
        {"black double step", "4k3/3p4/8/8/8/8/8/4K3", black, "-", "d7d5", 0, "d6",
         "4k3/8/8/3p4/8/8/8/4K3"},
        {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3", white, "d6", "e5d6ep", -1, "-",
         "4k3/8/3P4/8/8/8/8/4K3"},
        {"black en passant", "4k3/8/8/8/3pP3/8/8/4K3", black, "e3", "d4e3ep", 1, "-",
         "4k3/8/8/8/8/4p3/8/4K3"},
        {"capture", "4k3/8/8/3r4/8/8/8/3QK3", white, "-", "d1d5", -2, "-", "4k3/8/8/3Q4/8/8/8/4K3"},
        {"promotion to a knight with capture", "r3k3/1P6/8/8/8/8/8/4K3", white, "-", "b7a8n", -2,
         "-", "N3k3/8/8/8/8/8/8/4K3"},
        {"black promotion with capture", "4k3/8/8/8/8/8/6p1/4K2R", black, "-", "g2h1q", 2, "-",
         "4k3/8/8/8/8/8/8/4K2q"},
        {"black king move", "4k3/8/8/8/8/8/8/4K3", black, "-", "e8d7", 0, "-",
         "8/3k4/8/8/8/8/8/4K3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.placement + " " + c.move);
        Position p = board_position(c.placement, c.side, c.ep_before);
        ASSERT_EQ(consistency_fault(p), "");
        UndoRecord undo;
        const Position after = play_and_take_back(p, move_value(c.move), undo);
        EXPECT_EQ(undo.captured, c.captured);
        EXPECT_EQ(after.side_to_move, 1 - c.side);
        EXPECT_EQ(after.ep_square,
                  std::string(c.ep_after) == "-" ? no_square : square_at(c.ep_after));
        const Position expected = board_position(c.placement_after, 1 - c.side, c.ep_after);
        EXPECT_EQ(position_difference(after, expected), "");
    }
}

TEST(MakeMove, EveryPromotionCodeForBothSides) {
    const struct {
        const char* placement;
        Side side;
        const char* from_to;
    } cases[] = {
        {"4k3/1P6/8/8/8/8/8/4K3", white, "b7b8"},
        {"r3k3/1P6/8/8/8/8/8/4K3", white, "b7a8"},
        {"4k3/8/8/8/8/8/6p1/4K3", black, "g2g1"},
    };
    for (const auto& c : cases) {
        for (int code = 1; code <= 4; ++code) {
            SCOPED_TRACE(std::string(c.placement) + " " + c.from_to + "qrnb"[code - 1]);
            Position p = board_position(c.placement, c.side);
            const Move m = move_value(std::string(c.from_to) + "?qrnb"[code]);
            UndoRecord undo;
            const Position after = play_and_take_back(p, m, undo);
            const int sign = c.side == white ? 1 : -1;
            // The rest of the record is checked by the helper.
            constexpr int kind[] = {0, queen, rook, knight, bishop};
            EXPECT_EQ(after.board[move_to(m)], sign * kind[code]);
        }
    }
}

// What a move does to the castling rights, and that a castling takes its rook along.
TEST(MakeMove, CastlingAndTheRightsItNeeds) {
    const struct {
        const char* name;
        const char* fen;
        const char* move;
        const char* after;  // the position fields after the move
    } cases[] = {
        {"white castles short", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1",
         "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
        {"white castles long", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1",
         "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {"black castles long", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8",
         "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
        {"a king step ends both rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1",
         "r3k2r/8/8/8/8/8/8/R4K1R b kq -"},
        {"a rook move ends its own right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1b1",
         "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -"},
        {"taking a rook ends its right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8",
         "r3k2R/8/8/8/8/8/8/R3K3 b Qq -"},
        {"other men leave the rights", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "a1a7",
         "r3k2r/R7/8/8/8/8/8/4K2R b Kq -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(c.fen, p, error)) << error;
        const Move m = move_by_name(p, c.move);
        ASSERT_NE(m, no_move);
        UndoRecord undo;
        EXPECT_EQ(write_fen_fields(play_and_take_back(p, m, undo)), c.after);
    }
}

// The king's and the pieces' own makes and unmakes leave the position and the record just as
// the general ones do, for every such move of the side to move.
TEST(MakeMove, KingAndPieceMovesAsTheGeneralMove) {
    const char* const fens[] = {
        "4k3/8/8/8/8/8/3n4/4K3 w - -",          // the king takes a knight
        "4k3/3q4/8/8/8/8/8/4K3 b - -",          // Black's queen and king
        "8/8/8/4k3/3P4/8/8/4K3 b - d3",         // an en-passant square set
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",     // steps and rook moves end rights
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",     // and rook takes rook
        "1n2k3/8/2b5/8/3Q4/2N5/8/R3K2B w Q -",  // every kind of piece, captures
    };
    for (const char* fen : fens) {
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(fen, p, error)) << error;
        const Position before = p;
        const Side us = p.side_to_move;
        for (const Move m : MoveList(p, us)) {
            const int from = move_from(m), to = move_to(m);
            const int kind = p.board[from] < 0 ? -p.board[from] : p.board[from];
            const bool king_step = kind == king && (king_attacks[from] & square_bit[to]);
            if (kind == pawn || (kind == king && !king_step)) continue;
            SCOPED_TRACE(std::string(fen) + " " + move_text(m));
            Position general = p;
            const UndoRecord expected = make_move(general, m);
            const UndoRecord undo = on_side(us, [&](auto side) {
                constexpr Side s = decltype(side)::side;
                return king_step ? detail::make_king_step_for<s>(p, from, to)
                                 : detail::make_piece_move_for<s>(p, from, to);
            });
            // position_difference leaves the rights out.
            EXPECT_EQ(position_difference(p, general), "");
            EXPECT_EQ(p.castling_rights, general.castling_rights);
            EXPECT_EQ(undo.captured, expected.captured);
            EXPECT_EQ(undo.prev_ep_square, expected.prev_ep_square);
            EXPECT_EQ(undo.prev_castling_rights, expected.prev_castling_rights);
            on_side(us, [&](auto side) {
                constexpr Side s = decltype(side)::side;
                if (king_step)
                    detail::unmake_king_step_for<s>(p, from, to, undo);
                else
                    detail::unmake_piece_move_for<s>(p, from, to, undo);
            });
            EXPECT_EQ(position_difference(p, before), "");
            EXPECT_EQ(p.castling_rights, before.castling_rights);
        }
    }
}

// Every board stays in step with `board`, so the record equals a fresh load of the placement.
TEST(PutAndRemovePiece, KeepEveryBoardInStep) {
    const char* const start = "r3k2r/1p4P1/8/2Q1n3/4B3/8/P7/R3K1N1";
    Position p = board_position(start);
    const Position original = p;
    remove_piece(p, square_at("e5"));
    remove_piece(p, square_at("a2"));
    put_piece(p, square_at("d4"), -knight);
    EXPECT_EQ(position_difference(p, board_position("r3k2r/1p4P1/8/2Q5/3nB3/8/8/R3K1N1")), "");
    // A king keeps its field while off the board and takes the new square when put back.
    remove_piece(p, square_at("e8"));
    EXPECT_EQ(p.black_king, square_at("e8"));
    put_piece(p, square_at("f8"), -king);
    EXPECT_EQ(position_difference(p, board_position("r4k1r/1p4P1/8/2Q5/3nB3/8/8/R3K1N1")), "");
    remove_piece(p, square_at("f8"));
    put_piece(p, square_at("e8"), -king);
    remove_piece(p, square_at("d4"));
    put_piece(p, square_at("e5"), -knight);
    put_piece(p, square_at("a2"), pawn);
    EXPECT_EQ(position_difference(p, original), "");
}

}  // namespace
