#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/position.h"
#include "generate/settings.h"

// Places the pieces that counts asks for on random free squares, drawing from the classic
// generator's state, in piece-code order -6 up to 6, redrawing a square that is taken and
// starting over when either king is attacked. White to move. counts must have passed
// check_piece_counts.
void random_position(Position& position, const PieceCounts& counts, bool no_seventh_rank_pawns,
                     std::uint32_t& state);

// Where a run's draws come from. lcg: next_random's sequence from a 32-bit seed, one candidate
// after another. philox: a counter-based generator (Random123's Philox4x32-10) keyed by a
// 64-bit seed, so that candidate i is a function of the seed and i alone.
enum class RandomGenerator { lcg, philox };

// Candidate index of seed's philox sequence, placed as random_position places it: the same
// rules, the men in the same order, the same king test; only the draws differ. Draw d of
// attempt a (each king-test restart is a new attempt) is 15 bits of Philox4x32-10 at counter
// (index, a, d / 8) under key seed.
void philox_position(Position& position, const PieceCounts& counts, bool no_seventh_rank_pawns,
                     std::uint64_t seed, long long index);

// Advances a generator state past candidates exactly as random_position would, without
// loading a position: the men's squares alone decide, with the king test looking along the
// lines between each slider and the king. Built once for a material, so that one thread can
// mark where each candidate of a run starts while others load and search them.
class CandidateSkipper {
  public:
    // counts must have passed check_piece_counts.
    CandidateSkipper(const PieceCounts& counts, bool no_seventh_rank_pawns);
    // Past one candidate.
    void skip(std::uint32_t& state) const;
    // The same, adding the draws it made to draws.
    void skip(std::uint32_t& state, std::uint64_t& draws) const;
    // The same, telling where the placing that stood began: random_position from there
    // places the same men in one go.
    void skip(std::uint32_t& state, std::uint64_t& draws, std::uint32_t& placing) const;
    // A walk along the candidates, as skip makes it, being written down: where the next
    // candidate starts (its state and the draws before it, which must fit in 32 bits) and,
    // for each candidate so far, the state it starts at, the draws before it and where its
    // placing that stood began.
    struct Marks {
        std::uint32_t state = 0;
        std::uint64_t draws = 0;
        std::uint32_t* starts = nullptr;
        std::uint32_t* firsts = nullptr;
        std::uint32_t* placings = nullptr;
        std::size_t size = 0;  // candidates written down
    };
    // Writes down up to most more candidates of the walk, the ones that start below below
    // (one that starts below it and ends past it is kept), straight into the walk's arrays.
    void mark(Marks& walk, std::uint64_t below, std::size_t most) const;
    // The men a candidate has.
    int men() const { return count_; }

  private:
    template <bool pawns>
    bool refused(std::uint32_t& s, std::uint64_t& made) const;
    template <bool pawns>
    void mark_walk(Marks& walk, std::uint64_t below, std::size_t most) const;

    static constexpr int max_men = 34;
    struct Piece {
        int offset = 0, scale = 1, shift = 9;  // its square: offset + ((scale * r) >> shift)
        bool slider = false;
        const Bitboard* attackers = nullptr;  // by king square; none for the kings
        int target = 0;                       // index of the king it may attack
    };
    Piece pieces_[max_men];
    int count_ = 0;
    bool pawns_ = false;
};

// One candidate, for a single use; a run keeps a CandidateSkipper.
void skip_random_position(const PieceCounts& counts, bool no_seventh_rank_pawns,
                          std::uint32_t& state);

// The square that draw r (0..32767) gives a piece of the given code: r >> 9 for kings and
// pieces; pawns keep off ranks 1 and 8, and with no_seventh_rank_pawns also off their own
// seventh rank.
int placement_square(int code, int r, bool no_seventh_rank_pawns);

// Empty when random_position can always place counts (one king a side, every count within
// the dialog's bounds: at most 2 queens, rooks, knights and bishops and 8 pawns a side);
// otherwise a message naming what is wrong.
std::string check_piece_counts(const PieceCounts& counts);
