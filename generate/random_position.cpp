#include "generate/random_position.h"

#include <Random123/philox.h>

#include <cassert>
#include <cstring>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/random.h"

namespace {

constexpr const char* side_names[2] = {"black", "white"};
constexpr const char* kind_names[7] = {"",        "pawns",  "rooks", "knights",
                                       "bishops", "queens", "kings"};

// One king and at most 2 + 2 + 2 + 2 + 8 other men a side.
constexpr int most_men = 34;

// The position setup_position makes of a board holding just these men, one king a side,
// put on one by one rather than read from a walk over the 64 squares: with short searches,
// loading is a good share of a candidate's cost.
void load_men(Position& p, const int* codes, const int* squares, int men) {
    std::memset(p.board, 0, sizeof p.board);
    p.occupied = p.occupied_r90 = p.occupied_a1h8 = p.occupied_a8h1 = 0;
    p.white_pieces = p.black_pieces = 0;
    p.white_pawns = p.white_rooks = p.white_knights = p.white_bishops = p.white_queens = 0;
    p.black_pawns = p.black_rooks = p.black_knights = p.black_bishops = p.black_queens = 0;
    for (int i = 0; i < men; ++i) put_piece(p, squares[i], codes[i]);
    p.ep_square = no_square;
    p.side_to_move = white;
    p.castling_rights = 0;
}

}  // namespace

// The pawn rules rely on the draw range 0..32767: 48 squares of 682 or 683 values, or 40
// squares of 819 or 820, so no pawn is placed on rank 1 or 8.
int placement_square(int code, int r, bool no_seventh_rank_pawns) {
    if (code == pawn) return no_seventh_rank_pawns ? 16 + ((5 * r) >> 12) : 8 + ((3 * r) >> 11);
    if (code == -pawn) return no_seventh_rank_pawns ? 8 + ((5 * r) >> 12) : 8 + ((3 * r) >> 11);
    return r >> 9;
}

namespace {

// The draws of one lcg sequence: a restart goes on where the last attempt stopped.
struct LcgDraws {
    std::uint32_t& state;
    int next() { return next_random(state); }
    void restart() {}
};

// The draws of one philox candidate: eight 15-bit draws from each block of the generator's
// four 32-bit words, and a restart begins a new attempt with fresh blocks.
struct PhiloxDraws {
    using Philox = r123::Philox4x32;
    Philox::key_type key;
    Philox::ctr_type counter;
    Philox::ctr_type block{};
    int used = 8;  // draws taken from block

    PhiloxDraws(std::uint64_t seed, long long index)
        : key{{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}},
          counter{{static_cast<std::uint32_t>(index),
                   static_cast<std::uint32_t>(static_cast<std::uint64_t>(index) >> 32), 0u, 0u}} {}
    int next() {
        if (used == 8) {
            block = Philox()(counter, key);
            ++counter[3];
            used = 0;
        }
        const std::uint32_t word = block[used >> 1] >> (16 * (used & 1));
        ++used;
        return static_cast<int>(word & 0x7fff);
    }
    void restart() {
        ++counter[2];
        counter[3] = 0;
        used = 8;
    }
};

template <class Draws>
void place(Position& position, const PieceCounts& counts, bool no_seventh_rank_pawns,
           Draws& draws) {
    assert(check_piece_counts(counts).empty());
    int codes[most_men];
    int squares[most_men];
    for (;;) {
        Bitboard occupied = 0;
        int men = 0;
        for (int code = -king; code <= king; ++code) {
            for (int placed = 0; placed < counts[code + 6]; ++placed) {
                int s;
                do s = placement_square(code, draws.next(), no_seventh_rank_pawns);
                while (occupied & square_bit[s]);
                occupied |= square_bit[s];
                codes[men] = code;
                squares[men++] = s;
            }
        }
        load_men(position, codes, squares, men);
        // A king in check (or the kings side by side) spoils the whole placement: start over
        // with fresh draws for every piece.
        if (!king_attacked(position, white) && !king_attacked(position, black)) return;
        draws.restart();
    }
}

}  // namespace

void random_position(Position& position, const PieceCounts& counts, bool no_seventh_rank_pawns,
                     std::uint32_t& state) {
    LcgDraws draws{state};
    place(position, counts, no_seventh_rank_pawns, draws);
}

void philox_position(Position& position, const PieceCounts& counts, bool no_seventh_rank_pawns,
                     std::uint64_t seed, long long index) {
    PhiloxDraws draws(seed, index);
    place(position, counts, no_seventh_rank_pawns, draws);
}

CandidateSkipper::CandidateSkipper(const PieceCounts& counts, bool no_seventh_rank_pawns) {
    assert(check_piece_counts(counts).empty());
    for (int code = -king; code <= king; ++code) {
        for (int placed = 0; placed < counts[code + 6]; ++placed) {
            Piece& piece = pieces_[count_++];
            const int kind = code < 0 ? -code : code;
            // placement_square as one formula: offset + ((scale * r) >> shift).
            if (kind == pawn && no_seventh_rank_pawns)
                piece = {code > 0 ? 16 : 8, 5, 12};
            else if (kind == pawn)
                piece = {8, 3, 11};
            else
                piece = {0, 1, 9};
            piece.slider = kind == rook || kind == bishop || kind == queen;
            pawns_ = pawns_ || kind == pawn;
            // Indexed by the king's square: where this man attacks it from.
            piece.attackers = kind == pawn
                                  ? (code > 0 ? white_pawn_attackers : black_pawn_attackers)
                              : kind == knight ? knight_attacks
                              : kind == rook   ? rook_rays
                              : kind == bishop ? bishop_rays
                              : kind == queen  ? queen_rays
                                               : nullptr;
        }
    }
    // Black's king is placed first and White's last; every other man looks at the king of
    // the other side.
    for (int i = 0; i < count_; ++i)
        pieces_[i].target = i < counts[6 - king] + counts[6 - queen] + counts[6 - bishop] +
                                        counts[6 - knight] + counts[6 - rook] + counts[6 - pawn]
                                ? count_ - 1
                                : 0;
}

void CandidateSkipper::skip(std::uint32_t& state) const {
    std::uint64_t draws = 0;
    skip(state, draws);
}

void CandidateSkipper::skip(std::uint32_t& state, std::uint64_t& draws) const {
    std::uint32_t placing = 0;
    skip(state, draws, placing);
}

// One placing from s: s and made move past its draws; true when a king stands attacked, so
// that the placing does not stand.
template <bool pawns>
inline bool CandidateSkipper::refused(std::uint32_t& s, std::uint64_t& made) const {
    Bitboard occupied = 0;
    int squares[max_men];
    made += static_cast<std::uint64_t>(count_);
    // Without pawns every man's square is the draw's top six bits.
    const auto square_of = [](const Piece& piece, int r) {
        return pawns ? piece.offset + ((piece.scale * r) >> piece.shift) : r >> 9;
    };
    for (int i = 0; i < count_; ++i) {
        const Piece& piece = pieces_[i];
        int square = square_of(piece, next_random(s));
        // One draw a man, and one more for each square found taken.
        while (occupied & (Bitboard{1} << square)) {
            square = square_of(piece, next_random(s));
            ++made;
        }
        occupied |= Bitboard{1} << square;
        squares[i] = square;
    }
    // The same verdict as king_attacked on both sides, from the squares alone; without
    // branches, as the outcome is close to a coin toss.
    bool attacked = king_attacks[squares[count_ - 1]] >> squares[0] & 1;
    for (int i = 1; i < count_ - 1; ++i) {
        const Piece& piece = pieces_[i];
        const int k = squares[piece.target], from = squares[i];
        attacked |=
            (piece.attackers[k] >> from & 1) & (!piece.slider | !(between[k][from] & occupied));
    }
    return attacked;
}

void CandidateSkipper::skip(std::uint32_t& state, std::uint64_t& draws,
                            std::uint32_t& placing) const {
    std::uint32_t s = state;
    std::uint32_t begun = s;
    std::uint64_t made = 0;
    do begun = s;
    while (pawns_ ? refused<true>(s, made) : refused<false>(s, made));
    state = s;
    draws += made;
    placing = begun;
}

void CandidateSkipper::mark(Marks& walk, std::uint64_t below, std::size_t most) const {
    if (pawns_)
        mark_walk<true>(walk, below, most);
    else
        mark_walk<false>(walk, below, most);
}

template <bool pawns>
void CandidateSkipper::mark_walk(Marks& walk, std::uint64_t below, std::size_t most) const {
    // Placing after placing: each is written down as if it ended a candidate, and kept only
    // if it does, with no branch on whether it stands (a coin toss). Kept in locals, as the
    // arrays might otherwise hold the walk itself for all the compiler knows.
    std::uint32_t s = walk.state, start = walk.state;
    std::uint64_t made = walk.draws, first = walk.draws;
    std::uint32_t *const starts = walk.starts, *const firsts = walk.firsts,
                         *const placings = walk.placings;
    std::size_t n = walk.size;
    for (const std::size_t end = n + most; n < end && first < below;) {
        const std::uint32_t begun = s;
        const bool stood = !refused<pawns>(s, made);
        starts[n] = start;
        firsts[n] = static_cast<std::uint32_t>(first);
        placings[n] = begun;
        n += stood;
        const std::uint32_t keep = 0u - static_cast<std::uint32_t>(stood);
        start = (s & keep) | (start & ~keep);
        const std::uint64_t keep_draws = 0ull - static_cast<std::uint64_t>(stood);
        first = (made & keep_draws) | (first & ~keep_draws);
    }
    walk.state = start;
    walk.draws = first;
    walk.size = n;
}

void skip_random_position(const PieceCounts& counts, bool no_seventh_rank_pawns,
                          std::uint32_t& state) {
    CandidateSkipper(counts, no_seventh_rank_pawns).skip(state);
}

std::string check_piece_counts(const PieceCounts& counts) {
    if (counts[6] != 0) return "the entry for empty squares must be 0";
    for (int code = -king; code <= king; ++code) {
        if (code == 0) continue;
        const int count = counts[code + 6];
        const int kind = code < 0 ? -code : code;
        const int limit = piece_count_limit(kind);
        const std::string name = std::string(side_names[code > 0]) + " " + kind_names[kind];
        if (kind == king && count != 1)
            return name + ": " + std::to_string(count) + " (each side has exactly one king)";
        if (count < 0) return name + ": " + std::to_string(count) + " (a count cannot be negative)";
        if (count > limit)
            return "too many " + name + ": " + std::to_string(count) + " (at most " +
                   std::to_string(limit) + ")";
    }
    return {};
}
