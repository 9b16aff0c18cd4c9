#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generate/material.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "notation/problem.h"
#include "problem/exact_mate.h"

// Up to wanted problems the exact-mate test accepts, drawn from a fixed seed with the given
// material and no key-move filters, so every run checks the same positions.
inline std::vector<Problem> accepted_problems(int depth, const PieceCounts& counts, int wanted,
                                              std::uint32_t seed) {
    std::uint32_t random_state = seed;
    std::vector<Problem> problems;
    const int plies = 2 * depth - 1;
    for (int tries = 0; tries < 200000 && static_cast<int>(problems.size()) < wanted; ++tries) {
        Position p;
        random_position(p, counts, 0, random_state);
        SearchContext context;
        if (test_exact_mate(p, plies, context).verdict == MateVerdict::exact)
            problems.push_back({write_fen(p), context.solution_text});
    }
    return problems;
}

// Material for each depth that gives varied problems quickly: twin rooks and knights for
// disambiguation, pawns for promotions and en passant, black men that can defend.
inline PieceCounts problem_material(int depth) {
    if (depth == 1) return material("KQRRNNPPvKNPP");
    if (depth == 2) return material("KQNNPPvKRPP");
    return material("KRRPPvKP");
}
