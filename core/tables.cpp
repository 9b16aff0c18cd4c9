#include "core/tables.h"

#include <algorithm>
#include <array>

namespace {

constexpr int diagonal_length(int d) {
    return d <= 7 ? d + 1 : 15 - d;
}
constexpr int diagonal_start(int d) {
    int start = 0;
    for (int i = 0; i < d; ++i) start += diagonal_length(i);
    return start;
}

// The rotation rules, square to bit: file order; a1h8 diagonals (constant row + file) from
// their south-west end; a8h1 diagonals (constant row - file) from their north-west end.
constexpr int r90_bit(int s) {
    return 8 * (s & 7) + 7 - (s >> 3);
}
constexpr int a1h8_bit(int s) {
    int r = s >> 3, f = s & 7;
    return diagonal_start(r + f) + std::min(f, 7 - r);
}
constexpr int a8h1_bit(int s) {
    int r = s >> 3, f = s & 7;
    return diagonal_start(r - f + 7) + std::min(f, r);
}

template <int (*bit_of)(int)>
constexpr std::array<int, 64> square_to_bit() {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = bit_of(s);
    return t;
}
template <int (*bit_of)(int)>
constexpr std::array<int, 64> bit_to_square() {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[bit_of(s)] = s;
    return t;
}

constexpr std::array<int, 64> r90_order_table = bit_to_square<r90_bit>();
constexpr auto a1h8_order_table = bit_to_square<a1h8_bit>();
constexpr auto a8h1_order_table = bit_to_square<a8h1_bit>();
constexpr auto r90_index_table = square_to_bit<r90_bit>();

constexpr std::array<int, 64> per_square(int (*rule)(int)) {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = rule(s);
    return t;
}
constexpr auto a1h8_length_table =
    per_square([](int s) { return diagonal_length((s >> 3) + (s & 7)); });
constexpr auto a8h1_length_table =
    per_square([](int s) { return diagonal_length((s >> 3) - (s & 7) + 7); });
constexpr auto a1h8_shift_table =
    per_square([](int s) { return diagonal_start((s >> 3) + (s & 7)); });
constexpr auto a8h1_shift_table =
    per_square([](int s) { return diagonal_start((s >> 3) - (s & 7) + 7); });

static_assert(r90_order_table[0] == 56 && r90_order_table[8] == 57);
static_assert(a1h8_order_table[3] == 16 && a8h1_order_table[3] == 5);

#ifdef VORNISK_WRITING_TABLES
bool on_board(int row, int file) {
    return row >= 0 && row < 8 && file >= 0 && file < 8;
}

Bitboard bit_at(int row, int file) {
    return Bitboard{1} << (8 * row + file);
}

// Steps from (row, file) by (dr, df) and adds each square reached, stopping after the first
// square for which `blocked` says yes, or at the edge.
template <typename Blocked>
Bitboard walk(int row, int file, int dr, int df, Blocked blocked) {
    Bitboard result = 0;
    for (int r = row + dr, f = file + df; on_board(r, f); r += dr, f += df) {
        result |= bit_at(r, f);
        if (blocked(r, f)) break;
    }
    return result;
}

Bitboard step_targets(int s, const int (&steps)[8][2]) {
    Bitboard result = 0;
    for (const auto& step : steps) {
        int r = (s >> 3) + step[0], f = (s & 7) + step[1];
        if (on_board(r, f)) result |= bit_at(r, f);
    }
    return result;
}

constexpr int king_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                  {0, 1},   {1, -1}, {1, 0},  {1, 1}};
constexpr int knight_steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                    {1, -2},  {1, 2},  {2, -1},  {2, 1}};

#endif

}  // namespace

const std::array<int, 64> r90_order = r90_order_table;
const std::array<int, 64> a1h8_order = a1h8_order_table;
const std::array<int, 64> a8h1_order = a8h1_order_table;
const std::array<int, 64> r90_index = r90_index_table;
const std::array<int, 64> a1h8_length = a1h8_length_table;
const std::array<int, 64> a8h1_length = a8h1_length_table;
const std::array<int, 64> a1h8_shift = a1h8_shift_table;
const std::array<int, 64> a8h1_shift = a8h1_shift_table;

#ifdef VORNISK_WRITING_TABLES
Bitboard square_bit[64];
Bitboard square_clear[64];
Bitboard rank_mask[8];
Bitboard file_mask[8];
Bitboard king_attacks[64];
Bitboard knight_attacks[64];
Bitboard white_pawn_attackers[64];
Bitboard black_pawn_attackers[64];
Bitboard rank_attacks[64][256];
Bitboard file_attacks[64][256];
Bitboard a1h8_attacks[64][256];
Bitboard a8h1_attacks[64][256];
std::uint32_t a1h8_length_mask[64];
std::uint32_t a8h1_length_mask[64];
Bitboard a1h8_line[64];
Bitboard a8h1_line[64];
Bitboard rook_rays[64];
Bitboard bishop_rays[64];
Bitboard queen_rays[64];
Bitboard between[64][64];
std::uint32_t a1h8_index[64];
std::uint32_t a8h1_index[64];
Bitboard r90_set[64];
Bitboard r90_clear[64];
Bitboard a1h8_set[64];
Bitboard a1h8_clear[64];
Bitboard a8h1_set[64];
Bitboard a8h1_clear[64];

void init_tables() {
    for (int i = 0; i < 8; ++i) {
        rank_mask[i] = Bitboard{255} << (8 * i);
        file_mask[i] = Bitboard{0x0101010101010101} << i;
    }
    for (int s = 0; s < 64; ++s) {
        square_bit[s] = Bitboard{1} << s;
        square_clear[s] = ~square_bit[s];
    }
    for (int s = 0; s < 64; ++s) {
        int r = s >> 3, f = s & 7;
        a1h8_line[s] = 0;
        int w = s + 7 * std::min(f, 7 - r);
        for (int i = 0; i < a1h8_length[s]; ++i) a1h8_line[s] |= square_bit[w - 7 * i];
        a8h1_line[s] = 0;
        int n = s - 9 * std::min(f, r);
        for (int i = 0; i < a8h1_length[s]; ++i) a8h1_line[s] |= square_bit[n + 9 * i];
    }
    for (int j = 0; j < 64; ++j) {
        a1h8_index[a1h8_order[j]] = j;
        a8h1_index[a8h1_order[j]] = j;
    }
    for (int s = 0; s < 64; ++s) {
        a1h8_length_mask[s] = (1u << a1h8_length[s]) - 1;
        a8h1_length_mask[s] = (1u << a8h1_length[s]) - 1;
    }
    for (int s = 0; s < 64; ++s) {
        r90_set[s] = square_bit[r90_index[s]];
        r90_clear[s] = square_clear[r90_index[s]];
        a1h8_set[s] = square_bit[a1h8_index[s]];
        a1h8_clear[s] = square_clear[a1h8_index[s]];
        a8h1_set[s] = square_bit[a8h1_index[s]];
        a8h1_clear[s] = square_clear[a8h1_index[s]];
    }
    for (int s = 0; s < 64; ++s) {
        int r = s >> 3, f = s & 7;
        white_pawn_attackers[s] = 0;
        black_pawn_attackers[s] = 0;
        if (r != 7) {
            if (f != 0) white_pawn_attackers[s] |= square_bit[s + 7];
            if (f != 7) white_pawn_attackers[s] |= square_bit[s + 9];
        }
        if (r != 0) {
            if (f != 0) black_pawn_attackers[s] |= square_bit[s - 9];
            if (f != 7) black_pawn_attackers[s] |= square_bit[s - 7];
        }
        knight_attacks[s] = step_targets(s, knight_steps);
        king_attacks[s] = step_targets(s, king_steps);
    }
    // Every line lookup is one pattern of a line of eight: the men a slider on position i
    // reaches for occupancy u, as positions along the line, spread onto the board's squares.
    // Worked out once per (i, u) and spread by tables, they cost a small part of a short run's
    // start where walking every entry cost most of it.
    static std::uint8_t reach[8][256];
    for (int i = 0; i < 8; ++i) {
        for (int u = 0; u < 256; ++u) {
            int bits = 0;
            for (int j = i + 1; j < 8; ++j) {
                bits |= 1 << j;
                if ((u >> j) & 1) break;
            }
            for (int j = i - 1; j >= 0; --j) {
                bits |= 1 << j;
                if ((u >> j) & 1) break;
            }
            reach[i][u] = static_cast<std::uint8_t>(bits);
        }
    }
    // Positions along a line to squares: a rank's position k is file k; a file's (in column
    // a) is row 7 - k; a diagonal's, counted from its south-west (a1h8) or north-west (a8h1)
    // end, is min(file, 7 - row) or min(file, row), each given by the diagonal's squares.
    static Bitboard file_spread[256];
    for (int v = 0; v < 256; ++v) {
        file_spread[v] = 0;
        for (int k = 0; k < 8; ++k)
            if ((v >> k) & 1) file_spread[v] |= Bitboard{1} << (8 * (7 - k));
    }
    // By diagonal: r + f for the a1h8 ones, r - f + 7 for the a8h1 ones, each filled from
    // its end square.
    static Bitboard a1h8_spread[15][256], a8h1_spread[15][256];
    for (int s = 0; s < 64; ++s) {
        const int r = s >> 3, f = s & 7;
        const bool a1h8_end = f == 0 || r == 7, a8h1_end = f == 0 || r == 0;
        for (int v = 0; v < 256; ++v) {
            if (a1h8_end) {
                Bitboard b = 0;
                for (int k = 0; k < a1h8_length[s]; ++k)
                    if ((v >> k) & 1) b |= Bitboard{1} << (s - 7 * k);
                a1h8_spread[r + f][v] = b;
            }
            if (a8h1_end) {
                Bitboard b = 0;
                for (int k = 0; k < a8h1_length[s]; ++k)
                    if ((v >> k) & 1) b |= Bitboard{1} << (s + 9 * k);
                a8h1_spread[r - f + 7][v] = b;
            }
        }
    }
    for (int s = 0; s < 64; ++s) {
        const int r = s >> 3, f = s & 7;
        const int a1h8_at = std::min(f, 7 - r), a8h1_at = std::min(f, r);
        const int a1h8_size = 1 << a1h8_length[s], a8h1_size = 1 << a8h1_length[s];
        for (int u = 0; u < 256; ++u) {
            // Rank: bit k is file k. File: bit k is rank k + 1, that is row 7 - k.
            rank_attacks[s][u] = Bitboard{reach[f][u]} << (8 * r);
            file_attacks[s][u] = file_spread[reach[7 - r][u]] << f;
            a1h8_attacks[s][u] =
                u < a1h8_size ? a1h8_spread[r + f][reach[a1h8_at][u] & (a1h8_size - 1)] : 0;
            a8h1_attacks[s][u] =
                u < a8h1_size ? a8h1_spread[r - f + 7][reach[a8h1_at][u] & (a8h1_size - 1)] : 0;
        }
    }
    for (int s = 0; s < 64; ++s) {
        rook_rays[s] = rank_attacks[s][0] | file_attacks[s][0];
        bishop_rays[s] = a1h8_attacks[s][0] | a8h1_attacks[s][0];
        queen_rays[s] = rook_rays[s] | bishop_rays[s];
    }
    for (int a = 0; a < 64; ++a) {
        for (const auto& step : king_steps) {
            Bitboard passed = 0;
            for (int r = (a >> 3) + step[0], f = (a & 7) + step[1]; on_board(r, f);
                 r += step[0], f += step[1]) {
                between[a][8 * r + f] = passed;
                passed |= bit_at(r, f);
            }
        }
    }
}

#endif

Bitboard queen_attacks(const Position& position, Square s) {
    int r = s >> 3, f = s & 7;
    return rank_attacks[s][(position.occupied & rank_mask[r]) >> (8 * r)] |
           file_attacks[s][(position.occupied_r90 & rank_mask[f]) >> (8 * f)] |
           a1h8_lookup(position, s) | a8h1_lookup(position, s);
}
