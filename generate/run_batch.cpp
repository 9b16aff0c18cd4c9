#include "generate/run_batch.h"

#include "generate/random_position.h"
#include "notation/fen.h"

int run_batch(const RunSettings& settings, int requested, int& found, int tested,
              RunEffects& effects, std::vector<Problem>& problems) {
    if (found >= requested) return 0;
    const int plies = 2 * settings.depth - 1;
    Position position;
    SearchContext context;
    char board_text[fen_text_capacity];
    for (int tries = 1;; ++tries) {
        ++tested;
        // The counts and flags may change between tries; each try sees them as they are.
        random_position(position, settings.counts, settings.no_seventh_rank_pawns);
        context.filters = settings.filters;
        const MateSearchResult result = test_exact_mate(position, plies, context);
        if (tested % 10 == 0) effects.show_tested(tested);
        if (result.verdict != MateVerdict::exact) {
            // Every tick makes at least 21 tries; after that the first rejection ends it.
            if (tries > 20) return tested;
            continue;
        }
        write_fen(position, board_text);
        ++found;
        effects.show_found(found);
        effects.append_position(board_text);
        problems.push_back({board_text, context.solution_text});
        if (found >= requested) return 0;
    }
}
