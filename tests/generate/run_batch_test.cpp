#include "generate/run_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "generate/material.h"
#include "notation/fen.h"

namespace {

// Records what a run shows; a test may hook the moment a position is found.
struct RecordingEffects : RunEffects {
    std::vector<int> tested_shown;
    std::vector<int> found_shown;
    std::vector<std::string> boards;
    std::function<void()> on_found;

    void show_tested(int tested) override { tested_shown.push_back(tested); }
    void show_found(int found) override {
        found_shown.push_back(found);
        if (on_found) on_found();
    }
    void append_position(const std::string& board_text) override { boards.push_back(board_text); }
};

// KQRvK, mate in one, no filters.
RunSettings kqr_v_k_in_one() {
    RunSettings settings;
    settings.counts = material("KQRvK");
    settings.depth = 1;
    return settings;
}

// KQRvK, mate in one. From seed 123 the 3rd and the 15th candidates are accepted and the
// 16th to the 30th are not; from seed 215 the 15th, 21st and 22nd are, and the 23rd is not.
// (Found by running random_position and test_exact_mate over the first 30 candidates of seeds
// 1 to 20000.)
constexpr std::uint32_t accepts_3_and_15 = 123;
constexpr std::uint32_t accepts_15_21_22 = 215;

TEST(RunBatch, TickEndsAtTheFirstRejectionFromThe21stTry) {
    seed_random(accepts_3_and_15);
    RecordingEffects effects;
    std::vector<Problem> problems;
    int found = 0;
    // 16 tested before this tick: 21 tries make 37, and the counter shows only 20 and 30.
    EXPECT_EQ(run_batch(kqr_v_k_in_one(), 5, found, 16, effects, problems), 37);
    EXPECT_EQ(effects.tested_shown, (std::vector<int>{20, 30}));
    EXPECT_EQ(found, 2);
    EXPECT_EQ(effects.found_shown, (std::vector<int>{1, 2}));
    ASSERT_EQ(effects.boards.size(), 2u);
    ASSERT_EQ(problems.size(), 2u);

    // Each list text goes with its own key moves.
    for (std::size_t i = 0; i < problems.size(); ++i) {
        SCOPED_TRACE(effects.boards[i]);
        Position position;
        std::string error;
        ASSERT_TRUE(read_fen(effects.boards[i], position, error)) << error;
        SearchContext context;
        ASSERT_EQ(test_exact_mate(position, 1, context).verdict, MateVerdict::exact);
        EXPECT_EQ(problems[i].board_text, effects.boards[i]);
        EXPECT_EQ(problems[i].key_moves, context.solution_text);
    }
}

TEST(RunBatch, AcceptedTriesFromThe21stGoOn) {
    seed_random(accepts_15_21_22);
    RecordingEffects effects;
    std::vector<Problem> problems;
    int found = 0;
    EXPECT_EQ(run_batch(kqr_v_k_in_one(), 10, found, 0, effects, problems), 23);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(effects.boards.size(), 3u);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_EQ(effects.tested_shown, (std::vector<int>{10, 20}));
}

TEST(RunBatch, ReachingRequestedEndsTheRun) {
    seed_random(accepts_3_and_15);
    RecordingEffects effects;
    std::vector<Problem> problems;
    int found = 0;
    // The second position, at the 15th try, completes the run in the middle of the tick.
    EXPECT_EQ(run_batch(kqr_v_k_in_one(), 2, found, 0, effects, problems), 0);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(effects.tested_shown, (std::vector<int>{10}));
    EXPECT_EQ(problems.size(), 2u);

    // Already complete on entry: nothing is drawn or shown.
    const std::uint32_t state = random_state;
    EXPECT_EQ(run_batch(kqr_v_k_in_one(), 2, found, 15, effects, problems), 0);
    EXPECT_EQ(run_batch(kqr_v_k_in_one(), 0, found, 15, effects, problems), 0);
    EXPECT_EQ(random_state, state);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(effects.tested_shown.size(), 1u);
    EXPECT_EQ(problems.size(), 2u);
}

TEST(RunBatch, FlagsAndCountsAreReadOnEveryTry) {
    seed_random(accepts_3_and_15);
    RunSettings settings = kqr_v_k_in_one();
    RecordingEffects effects;
    // After the first position every mate in one is refused for giving check, and the
    // candidates get a black knight.
    effects.on_found = [&] {
        settings.filters.no_check_first = true;
        settings.counts[3] = 1;
    };
    std::vector<Problem> problems;
    int found = 0;
    EXPECT_EQ(run_batch(settings, 5, found, 0, effects, problems), 21);
    EXPECT_EQ(found, 1);

    // With the flag cleared again, the changed counts show in the next positions found.
    settings.filters.no_check_first = false;
    effects.on_found = nullptr;
    while (found < 3) run_batch(settings, 3, found, 0, effects, problems);
    ASSERT_EQ(effects.boards.size(), 3u);
    EXPECT_EQ(effects.boards[0].find('n'), std::string::npos);
    EXPECT_NE(effects.boards[1].find('n'), std::string::npos);
    EXPECT_NE(effects.boards[2].find('n'), std::string::npos);
}

}  // namespace
