#pragma once

#include <array>

#include "core/types.h"
#include "problem/exact_mate.h"

// How many pieces of each code to place, entry p + 6 for piece code p.
using PieceCounts = std::array<int, 13>;

constexpr PieceCounts default_piece_counts = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

// The most men of one kind (an absolute piece code) a side may be given: its one king, eight
// pawns, two of each other piece.
constexpr int piece_count_limit(int kind) {
    return kind == king ? 1 : kind == pawn ? 8 : 2;
}

// What a run asks for, however it is set (the dialog's controls, the command line's options):
// the material, the depth, the key-move filters and the pawn rule. The run driver's RunSetup
// is these and how far to run.
struct RunSettings {
    PieceCounts counts = default_piece_counts;
    int depth = 2;  // N: a candidate is accepted when test_exact_mate finds exactly 2N - 1 plies
    KeyMoveFilters filters;
    bool no_seventh_rank_pawns = false;
};

// Why a run with some settings can never accept a position, whatever it draws.
enum class HopelessRun {
    no,                         // it can
    mate_in_one_without_check,  // depth 1 with no_check_first: every mate in one checks
    material_cannot_mate,       // White's pieces can never give mate
};
HopelessRun hopeless_run(const RunSettings& settings);
