#include "core/tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "notation/fen.h"
#include "tests/support/board.h"

// Every table is checked against a slow rule that is plainly right: squares as (row, file),
// rays walked one square at a time, and the rotated layouts derived by counting squares rather
// than from the order tables the core uses.

namespace {

bool on_board(int row, int file) {
    return row >= 0 && row < 8 && file >= 0 && file < 8;
}
Square at(int row, int file) {
    return 8 * row + file;
}
Bitboard bit(Square s) {
    return Bitboard{1} << s;
}

// Squares reached from s stepping (dr, df), up to and including the first occupied one.
Bitboard walk(Square s, int dr, int df, Bitboard occupied) {
    Bitboard result = 0;
    for (int r = s / 8 + dr, f = s % 8 + df; on_board(r, f); r += dr, f += df) {
        result |= bit(at(r, f));
        if (occupied & bit(at(r, f))) break;
    }
    return result;
}

// The squares of a line through s in the order the rotated board stores them: step back
// along (-dr, -df) to the line's end, then collect forward along (dr, df).
std::vector<Square> line_squares(Square s, int dr, int df) {
    int r = s / 8, f = s % 8;
    while (on_board(r - dr, f - df)) r -= dr, f -= df;
    std::vector<Square> line;
    for (; on_board(r, f); r += dr, f += df) line.push_back(at(r, f));
    return line;
}
// a1h8 diagonals run from their south-west end (row + 1, file - 1 is backwards); a8h1
// diagonals from their north-west end; files from rank 1 up.
std::vector<Square> a1h8_squares(Square s) {
    return line_squares(s, -1, 1);
}
std::vector<Square> a8h1_squares(Square s) {
    return line_squares(s, 1, 1);
}
std::vector<Square> file_squares(Square s) {
    return line_squares(s, -1, 0);
}

// The first bit of a diagonal in its rotated board: how many squares lie on the diagonals
// stored before it.
int count_before(Square s, int (*key)(Square)) {
    int n = 0;
    for (Square t = 0; t < 64; ++t) n += key(t) < key(s);
    return n;
}
int a1h8_key(Square s) {
    return s / 8 + s % 8;
}
int a8h1_key(Square s) {
    return s / 8 - s % 8;
}

int position_in(const std::vector<Square>& line, Square s) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == s) return static_cast<int>(i);
    return -1;
}

Bitboard occupancy_of(const std::vector<Square>& line, unsigned u) {
    Bitboard occupied = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((u >> i) & 1) occupied |= bit(line[i]);
    return occupied;
}

Bitboard set_of(const std::vector<Square>& line) {
    return occupancy_of(line, 0xFFu);
}

Bitboard steps(Square s, std::initializer_list<std::pair<int, int>> deltas) {
    Bitboard result = 0;
    for (auto [dr, df] : deltas)
        if (on_board(s / 8 + dr, s % 8 + df)) result |= bit(at(s / 8 + dr, s % 8 + df));
    return result;
}

// A position that holds only an occupancy, enough for the line lookups.
Position occupancy_position(Bitboard occupied) {
    Position p{};
    p.occupied = occupied;
    p.occupied_r90 = rotate_r90(occupied);
    p.occupied_a1h8 = rotate_a1h8(occupied);
    p.occupied_a8h1 = rotate_a8h1(occupied);
    return p;
}

TEST(Tables, RotationLayoutsAgreeWithTheirRules) {
    for (Square s = 0; s < 64; ++s) {
        SCOPED_TRACE(square_name(s));
        const int r90 = 8 * (s % 8) + position_in(file_squares(s), s);
        const int a1h8 = count_before(s, a1h8_key) + position_in(a1h8_squares(s), s);
        const int a8h1 = count_before(s, a8h1_key) + position_in(a8h1_squares(s), s);
        EXPECT_EQ(r90_index[s], r90);
        EXPECT_EQ(r90_order[r90], s);
        EXPECT_EQ(a1h8_index[s], static_cast<unsigned>(a1h8));
        EXPECT_EQ(a1h8_order[a1h8], s);
        EXPECT_EQ(a8h1_index[s], static_cast<unsigned>(a8h1));
        EXPECT_EQ(a8h1_order[a8h1], s);
        EXPECT_EQ(a1h8_length[s], static_cast<int>(a1h8_squares(s).size()));
        EXPECT_EQ(a8h1_length[s], static_cast<int>(a8h1_squares(s).size()));
        EXPECT_EQ(a1h8_shift[s], count_before(s, a1h8_key));
        EXPECT_EQ(a8h1_shift[s], count_before(s, a8h1_key));
        EXPECT_EQ(a1h8_length_mask[s], (1u << a1h8_squares(s).size()) - 1);
        EXPECT_EQ(a8h1_length_mask[s], (1u << a8h1_squares(s).size()) - 1);
        EXPECT_EQ(r90_set[s], bit(r90));
        EXPECT_EQ(r90_clear[s], ~bit(r90));
        EXPECT_EQ(a1h8_set[s], bit(a1h8));
        EXPECT_EQ(a1h8_clear[s], ~bit(a1h8));
        EXPECT_EQ(a8h1_set[s], bit(a8h1));
        EXPECT_EQ(a8h1_clear[s], ~bit(a8h1));
    }
}

TEST(Tables, OrderTablesStartAsDocumented) {
    const int r90[] = {56, 48, 40, 32, 24, 16, 8, 0, 57, 49};
    const int a1h8[] = {0, 8, 1, 16, 9, 2, 24, 17, 10, 3};
    const int a8h1[] = {7, 6, 15, 5, 14, 23, 4, 13, 22, 31};
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(r90_order[j], r90[j]) << j;
        EXPECT_EQ(a1h8_order[j], a1h8[j]) << j;
        EXPECT_EQ(a8h1_order[j], a8h1[j]) << j;
    }
    const int shifts_a1h8[] = {0, 1, 3, 6, 10, 15, 21, 28};
    const int shifts_a8h1[] = {28, 21, 15, 10, 6, 3, 1, 0};
    for (Square s = 0; s < 8; ++s) {
        EXPECT_EQ(a1h8_shift[s], shifts_a1h8[s]) << s;
        EXPECT_EQ(a8h1_shift[s], shifts_a8h1[s]) << s;
    }
}

TEST(Tables, MasksLinesRaysAndStepTables) {
    for (int i = 0; i < 8; ++i) {
        Bitboard rank = 0, file = 0;
        for (int j = 0; j < 8; ++j) rank |= bit(at(i, j)), file |= bit(at(j, i));
        EXPECT_EQ(rank_mask[i], rank) << i;
        EXPECT_EQ(file_mask[i], file) << i;
    }
    for (Square s = 0; s < 64; ++s) {
        SCOPED_TRACE(square_name(s));
        EXPECT_EQ(square_bit[s], bit(s));
        EXPECT_EQ(square_clear[s], ~bit(s));
        EXPECT_EQ(a1h8_line[s], set_of(a1h8_squares(s)));
        EXPECT_EQ(a8h1_line[s], set_of(a8h1_squares(s)));
        const Bitboard rook =
            walk(s, 0, 1, 0) | walk(s, 0, -1, 0) | walk(s, 1, 0, 0) | walk(s, -1, 0, 0);
        const Bitboard bishop =
            walk(s, 1, 1, 0) | walk(s, 1, -1, 0) | walk(s, -1, 1, 0) | walk(s, -1, -1, 0);
        EXPECT_EQ(rook_rays[s], rook);
        EXPECT_EQ(bishop_rays[s], bishop);
        EXPECT_EQ(queen_rays[s], rook | bishop);
        EXPECT_EQ(king_attacks[s],
                  steps(s, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}));
        EXPECT_EQ(
            knight_attacks[s],
            steps(s, {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}}));
        // A white pawn attacks one row up (towards rank 8), a black pawn one row down.
        EXPECT_EQ(white_pawn_attackers[s], steps(s, {{1, -1}, {1, 1}}));
        EXPECT_EQ(black_pawn_attackers[s], steps(s, {{-1, -1}, {-1, 1}}));
    }
}

TEST(Tables, LineAttacksForEveryOccupancy) {
    for (Square s = 0; s < 64; ++s) {
        SCOPED_TRACE(square_name(s));
        std::vector<Square> rank;
        for (int f = 0; f < 8; ++f) rank.push_back(at(s / 8, f));
        const auto file = file_squares(s);
        const auto a1h8 = a1h8_squares(s);
        const auto a8h1 = a8h1_squares(s);
        for (unsigned u = 0; u < 256; ++u) {
            Bitboard o = occupancy_of(rank, u);
            ASSERT_EQ(rank_attacks[s][u], walk(s, 0, -1, o) | walk(s, 0, 1, o)) << u;
            o = occupancy_of(file, u);
            ASSERT_EQ(file_attacks[s][u], walk(s, -1, 0, o) | walk(s, 1, 0, o)) << u;
            // Occupancies beyond the diagonal's length are never looked up and stay empty.
            Bitboard expected = 0;
            if (u < (1u << a1h8.size())) {
                o = occupancy_of(a1h8, u);
                expected = walk(s, -1, 1, o) | walk(s, 1, -1, o);
            }
            ASSERT_EQ(a1h8_attacks[s][u], expected) << u;
            expected = 0;
            if (u < (1u << a8h1.size())) {
                o = occupancy_of(a8h1, u);
                expected = walk(s, 1, 1, o) | walk(s, -1, -1, o);
            }
            ASSERT_EQ(a8h1_attacks[s][u], expected) << u;
        }
    }
}

// The lookups as the generators use them, over random boards: the rotation, the shift and the
// length mask must pick out exactly the line the table row was built for.
TEST(Tables, LookupsOverRandomBoardsMatchRayWalks) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 1500; ++i) {
        // Sparse, dense and half-full boards.
        Bitboard o = rng();
        if (i % 3 == 1) o &= rng() & rng();
        if (i % 3 == 2) o |= rng() | rng();
        const Position p = occupancy_position(o);
        for (Square s = 0; s < 64; ++s) {
            const Bitboard rank = walk(s, 0, -1, o) | walk(s, 0, 1, o);
            const Bitboard file = walk(s, -1, 0, o) | walk(s, 1, 0, o);
            const Bitboard a1h8 = walk(s, -1, 1, o) | walk(s, 1, -1, o);
            const Bitboard a8h1 = walk(s, 1, 1, o) | walk(s, -1, -1, o);
            ASSERT_EQ(rank_lookup(p, s), rank) << square_name(s) << " board " << o;
            ASSERT_EQ(file_lookup(p, s), file) << square_name(s) << " board " << o;
            ASSERT_EQ(a1h8_lookup(p, s), a1h8) << square_name(s) << " board " << o;
            ASSERT_EQ(a8h1_lookup(p, s), a8h1) << square_name(s) << " board " << o;
            ASSERT_EQ(queen_attacks(p, s), rank | file | a1h8 | a8h1)
                << square_name(s) << " board " << o;
        }
    }
}

// Strictly between two squares of one line: what sliders on both see along that line, with
// only the two squares occupied. Squares on no common line have nothing between them.
TEST(Tables, BetweenIsWhatTwoSlidersSeeOfEachOther) {
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            const Position p = occupancy_position(bit(a) | bit(b));
            Bitboard expected = 0;
            for (auto lookup : {rank_lookup, file_lookup, a1h8_lookup, a8h1_lookup})
                if (lookup(p, a) & bit(b)) expected = lookup(p, a) & lookup(p, b);
            ASSERT_EQ(between[a][b], expected) << square_name(a) << " " << square_name(b);
        }
    }
    EXPECT_EQ(between[square_at("a1")][square_at("d4")], squares("b2 c3"));
    EXPECT_EQ(between[square_at("e8")][square_at("e7")], 0u);
}

struct LookupCase {
    const char* name;
    const char* square;
    const char* occupied;
    Bitboard (*lookup)(const Position&, Square);
    const char* expected;
};

TEST(Tables, NamedLookups) {
    const LookupCase cases[] = {
        {"rank: blockers included", "d4", "b4 d4 g4", rank_lookup, "b4 c4 e4 f4 g4"},
        {"file from a1", "a1", "a1 a4", file_lookup, "a4 a3 a2"},
        {"a1h8 from c1 (index 5)", "c1", "c1 e3", a1h8_lookup, "e3 d2"},
        {"bishop a1, long diagonal", "a1", "", a1h8_lookup, "h8 g7 f6 e5 d4 c3 b2"},
        {"bishop a1, one-square diagonal", "a1", "", a8h1_lookup, ""},
        {"bishop h8, long diagonal", "h8", "", a1h8_lookup, "g7 f6 e5 d4 c3 b2 a1"},
        {"own square's bit is ignored", "e5", "", rank_lookup, "a5 b5 c5 d5 f5 g5 h5"},
        {"own square's bit is ignored", "e5", "e5", rank_lookup, "a5 b5 c5 d5 f5 g5 h5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = occupancy_position(squares(c.occupied));
        EXPECT_EQ(square_list(c.lookup(p, square_at(c.square))), square_list(squares(c.expected)));
    }
    const Position index_case = occupancy_position(squares("c1 e3"));
    const Square c1 = square_at("c1");
    EXPECT_EQ((index_case.occupied_a1h8 >> a1h8_shift[c1]) & a1h8_length_mask[c1], 5u);
}

TEST(Tables, NamedEntries) {
    const Square a1 = square_at("a1"), a8 = square_at("a8"), d4 = square_at("d4");
    EXPECT_EQ(std::popcount(queen_rays[d4]), 27);
    EXPECT_EQ(std::popcount(bishop_rays[a1]), 7);
    EXPECT_EQ(std::popcount(bishop_rays[d4]), 13);
    for (Square s = 0; s < 64; ++s) EXPECT_EQ(std::popcount(rook_rays[s]), 14) << s;
    EXPECT_EQ(square_list(a1h8_line[d4]), square_list(squares("a1 b2 c3 d4 e5 f6 g7 h8")));
    EXPECT_EQ(square_list(a8h1_line[d4]), square_list(squares("a7 b6 c5 d4 e3 f2 g1")));
    EXPECT_EQ(king_attacks[a8], squares("b8 a7 b7"));
    EXPECT_EQ(knight_attacks[a8], squares("c7 b6"));
    EXPECT_EQ(white_pawn_attackers[square_at("e4")], squares("d3 f3"));
    EXPECT_EQ(black_pawn_attackers[square_at("e4")], squares("d5 f5"));
    EXPECT_EQ(white_pawn_attackers[square_at("a4")], squares("b3"));
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(white_pawn_attackers[56 + f], 0u) << f;
        EXPECT_EQ(black_pawn_attackers[f], 0u) << f;
    }
    EXPECT_EQ(r90_set[a1], bit(0));
    EXPECT_EQ(a1h8_set[a1], bit(28));
    EXPECT_EQ(a8h1_set[a1], bit(63));
}

}  // namespace
