#include "generate/material.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/types.h"
#include "generate/random_position.h"

namespace {

TEST(Material, SignatureGivesCounts) {
    PieceCounts expected = default_piece_counts;
    expected[rook + 6] = 1;
    expected[-knight + 6] = 1;
    EXPECT_EQ(material("KQRvKN"), expected);
    // Letters in any order; pawns up to eight.
    EXPECT_EQ(material("KPRPvK")[pawn + 6], 2);
    EXPECT_EQ(material("KvKPPPPPPPP")[-pawn + 6], 8);
}

TEST(Material, BadSignatureThrowsTheParsersMessage) {
    for (const char* bad : {"KQK", "KQvKvK", "QvK", "KvKX", "KQQQvK", "KvKPPPPPPPPP"}) {
        SCOPED_TRACE(bad);
        PieceCounts counts;
        std::string error;
        ASSERT_FALSE(parse_material(bad, counts, error));
        try {
            material(bad);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), error);
        }
    }
}

}  // namespace

// What material_legality says of the men alone is what check_legality finds on every random
// placement of them: a fault on each, or some placement free of the men-only faults.
TEST(Legality, MaterialAloneAsEveryPlacementShowsIt) {
    const struct {
        const char* material;
        LegalityFault fault;
        const char* reason;
    } rows[] = {
        {"KQQPPPPPPPPvK", LegalityFault::promotions, "White's men need 1 promotion"},
        {"KQQRRNNBBPPPPPPPPvK", LegalityFault::too_many_men, "White has 17 men"},
        {"KvKQQRRPPPPPPPP", LegalityFault::promotions, "Black's men need 1 promotion"},
        {"KQQPPPPPPPvK", LegalityFault::none, ""},
        {"KBBPPPPPPPPvKBB", LegalityFault::none, ""},  // one on each colour
        {"KQRRNNBBPPPPPPPvK", LegalityFault::none, ""},
    };
    std::uint32_t random_state = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.material);
        const LegalityVerdict v = material_legality(material(row.material));
        EXPECT_EQ(v.fault, row.fault);
        EXPECT_EQ(describe(v).rfind(row.reason, 0), 0u) << describe(v);
        bool some_pass = false;
        for (int i = 0; i < 200; ++i) {
            Position p;
            random_position(p, material(row.material), 0, random_state);
            const LegalityFault found = check_legality(p).fault;
            const bool men_fault = found == LegalityFault::too_many_pawns ||
                                   found == LegalityFault::too_many_men ||
                                   found == LegalityFault::promotions;
            if (row.fault != LegalityFault::none) {
                EXPECT_EQ(found, row.fault);
            }
            some_pass = some_pass || !men_fault;
        }
        EXPECT_EQ(some_pass, row.fault == LegalityFault::none);
    }
}
