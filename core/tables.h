#pragma once

#include <array>
#include <bit>

#include "core/position.h"
#include "core/types.h"

// Constant tables: for each bit j of a rotated occupancy board, the square standing there.
extern const std::array<int, 64> r90_order;
extern const std::array<int, 64> a1h8_order;
extern const std::array<int, 64> a8h1_order;
// Per square: its bit in occupied_r90, the length and first bit of its diagonals.
extern const std::array<int, 64> r90_index;
extern const std::array<int, 64> a1h8_length;
extern const std::array<int, 64> a8h1_length;
extern const std::array<int, 64> a1h8_shift;
extern const std::array<int, 64> a8h1_shift;

// Worked out when the program is built (core/make_tables writes them into a source file), so
// that they are in the program's data from the start: building them at every start cost a
// short run, such as one solve, more than its search. Nothing writes them afterwards. They
// are not declared const, which would change how the search's code reads them for no gain.
extern Bitboard square_bit[64];
extern Bitboard square_clear[64];
extern Bitboard rank_mask[8];  // entry 0 is rank 8
extern Bitboard file_mask[8];  // entry 0 is file a
extern Bitboard king_attacks[64];
extern Bitboard knight_attacks[64];
// Squares from which a white (black) pawn attacks s.
extern Bitboard white_pawn_attackers[64];
extern Bitboard black_pawn_attackers[64];
extern Bitboard rank_attacks[64][256];
extern Bitboard file_attacks[64][256];
extern Bitboard a1h8_attacks[64][256];
extern Bitboard a8h1_attacks[64][256];
extern std::uint32_t a1h8_length_mask[64];
extern std::uint32_t a8h1_length_mask[64];
extern Bitboard a1h8_line[64];
extern Bitboard a8h1_line[64];
extern Bitboard rook_rays[64];
extern Bitboard bishop_rays[64];
extern Bitboard queen_rays[64];
// between[a][b]: the squares strictly between a and b when they share a rank, file or
// diagonal, else empty.
extern Bitboard between[64][64];
extern std::uint32_t a1h8_index[64];
extern std::uint32_t a8h1_index[64];
extern Bitboard r90_set[64];
extern Bitboard r90_clear[64];
extern Bitboard a1h8_set[64];
extern Bitboard a1h8_clear[64];
extern Bitboard a8h1_set[64];
extern Bitboard a8h1_clear[64];

#ifdef VORNISK_WRITING_TABLES
// Builds every table above: make_tables, which defines VORNISK_WRITING_TABLES, alone calls it.
void init_tables();
#endif

// Square of the lowest set bit of a non-empty set.
inline int lowest_bit(Bitboard b) {
    return std::countr_zero(b);
}

// The four line lookups: every square a slider on s reaches along that line, up to and
// including the first occupied square each way; s itself is never in the result.
inline Bitboard rank_lookup(const Position& p, Square s) {
    return rank_attacks[s][(p.occupied >> (s & 56)) & 255];
}
inline Bitboard file_lookup(const Position& p, Square s) {
    return file_attacks[s][(p.occupied_r90 >> ((s & 7) * 8)) & 255];
}
inline Bitboard a1h8_lookup(const Position& p, Square s) {
    return a1h8_attacks[s][(p.occupied_a1h8 >> a1h8_shift[s]) & a1h8_length_mask[s]];
}
inline Bitboard a8h1_lookup(const Position& p, Square s) {
    return a8h1_attacks[s][(p.occupied_a8h1 >> a8h1_shift[s]) & a8h1_length_mask[s]];
}
inline Bitboard rook_attacks_from(const Position& p, Square s) {
    return rank_lookup(p, s) | file_lookup(p, s);
}
inline Bitboard bishop_attacks_from(const Position& p, Square s) {
    return a1h8_lookup(p, s) | a8h1_lookup(p, s);
}

// Union of the four line lookups of s.
Bitboard queen_attacks(const Position& position, Square s);
