#include "notation/standard_san.h"

#include <gtest/gtest.h>

#include <string>

#include "core/movegen.h"
#include "notation/fen.h"
#include "tests/notation/move_text_table.h"
#include "tests/notation/standard_san_reader.h"
#include "tests/support/board.h"

namespace {

const MoveTextRow standard_rows[] = {
    {"pawn push", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4", "e4"},
    {"pawn capture", "4k3/8/8/4p3/3P4/8/8/4K3 w - -", "d4e5", "dxe5"},
    {"en passant: empty destination, still a capture", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "d5e6",
     "dxe6"},
    {"promotion with check", "2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
    {"capturing under-promotion", "3rk3/2P5/8/8/8/8/8/4K3 w - -", "c7d8n", "cxd8=N"},
    {"mate", "k7/8/1K6/8/8/8/7Q/8 w - -", "h2h8", "Qh8#"},
    {"file disambiguation", "4k3/8/8/8/8/8/8/1N2KN2 w - -", "b1d2", "Nbd2"},
    {"rank disambiguation on a shared file", "4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
    {"file before rank when either would do", "4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
    // A second queen shares the mover's file and a third its rank: only the square will do.
    {"file and rank", "2k5/8/8/8/4Q2Q/8/8/K6Q w - -", "h4e1", "Qh4e1"},
    {"file and rank with capture", "2k5/8/8/8/4Q2Q/8/8/K3n2Q w - -", "h4e1", "Qh4xe1"},
    {"pinned twin does not count", "4k3/4r3/8/8/8/8/4N3/1N2K3 w - -", "b1c3", "Nc3"},
    {"twin behind a blocked line does not count", "4k3/8/8/8/8/8/8/R1N2RK1 w - -", "f1d1", "Rd1"},
    {"king move, never disambiguated", "4k3/8/8/8/8/8/8/R3K3 w - -", "e1d2", "Kd2"},
    {"black piece", "4k3/8/8/8/8/8/1n3n2/4K3 b - -", "b2d1", "Nbd1"},
};

TEST(StandardSan, Table) {
    run_move_text_table(standard_rows, [](const MoveTextRow& row, Position& position, Move move) {
        EXPECT_EQ(write_standard_san(move, position), row.text);
    });
}

// Every legal move, written and read back, in the table's positions and in crowded ones:
// three queens around shared squares, promotions and en passant, Kiwipete without castling.
TEST(StandardSan, EveryMoveReadsBack) {
    std::vector<const char*> fens = {
        "8/1k6/8/8/8/Q1Q5/1p6/Q1Q1K3 w - -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "4k3/8/8/3Pp3/8/8/8/4K3 w - e6",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    };
    for (const MoveTextRow& row : standard_rows) fens.push_back(row.fen);
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(fen, p, error)) << error;
        for (Move m : legal_moves(p)) {
            const std::string text = write_standard_san(m, p);
            EXPECT_EQ(read_standard_san(p, text, error), m) << text << ": " << error;
        }
    }
}

struct ReadRow {
    const char* name;
    const char* fen;
    const char* text;
    const char* move;  // "" when the text must be refused
};

const ReadRow read_rows[] = {
    {"more than needed is still one move", "4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nb1d2", "b1d2"},
    {"ambiguous", "4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nd2", ""},
    {"file alone not enough among three queens", "2k5/8/8/8/4Q2Q/8/8/K6Q w - -", "Qhe1", ""},
    {"a pinned twin leaves one move", "4k3/4r3/8/8/8/8/4N3/1N2K3 w - -", "Nc3", "b1c3"},
    {"capture without x", "2k5/8/8/8/4Q2Q/8/8/K3n2Q w - -", "Qh4e1", ""},
    {"x without capture", "4k3/8/8/8/8/8/4P3/4K3 w - -", "xe4", ""},
    {"pawn capture without its file", "4k3/8/8/4p3/3P4/8/8/4K3 w - -", "xe5", ""},
    {"promotion needs the equals sign", "2k5/4P3/8/8/8/8/8/4K3 w - -", "e8Q+", ""},
    {"missing check mark", "2k5/4P3/8/8/8/8/8/4K3 w - -", "e8=Q", ""},
    {"check where it mates", "k7/8/1K6/8/8/8/7Q/8 w - -", "Qh8+", ""},
    {"no such move", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e5", ""},
    {"not a move at all", "4k3/8/8/8/8/8/4P3/4K3 w - -", "hello", ""},
    {"castling", "4k3/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", "e1c1"},
    {"castling that checks", "3k4/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O+", "e1c1"},
    {"a castling is not the king's move", "4k3/8/8/8/8/8/8/R3K2R w KQ -", "Kg1", ""},
    {"no right left", "4k3/8/8/8/8/8/8/R3K2R w Q -", "O-O", ""},
    {"castling through check", "4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "O-O", ""},
};

TEST(StandardSan, Reader) {
    for (const ReadRow& row : read_rows) {
        SCOPED_TRACE(row.name);
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, p, error)) << error;
        const Position before = p;
        error.clear();
        const Move m = read_standard_san(p, row.text, error);
        EXPECT_EQ(m, *row.move ? move_by_name(p, row.move) : no_move);
        EXPECT_EQ(error.empty(), *row.move != 0) << error;
        EXPECT_TRUE(p == before);
    }
}

TEST(StandardSan, ReaderRejectsWhatIsNotStandard) {
    Position p;
    std::string error, fault;
    ASSERT_TRUE(read_fen("4k3/8/8/8/8/8/8/1N2KN2 w - -", p, error)) << error;
    for (const char* bad : {"Nd2", "N1d2", "Nb1d2", "Nbd2+", "Nbxd2", "Nd4", "e4"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(resolve_san(p, bad, fault), no_move);
    }
    EXPECT_NE(resolve_san(p, "Nbd2", fault), no_move) << fault;
}

}  // namespace
