#include "generate/parallel_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "generate/distinct.h"
#include "generate/random_position.h"
#include "notation/fen.h"
#include "problem/analysis.h"
#include "problem/exact_mate.h"

namespace {

struct Found {
    long long index;
    std::string board, keys;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* out) {
    *out << f.index << " " << f.board << " " << f.keys;
}

struct Outcome {
    std::vector<Found> found;
    long long tested = 0;
    bool complete = false;
    std::uint32_t random_end = 0;
};

// The plain one-thread rule the driver must match: draw, search, accept in turn.
Outcome serial_run(const RunSetup& s) {
    Outcome o;
    o.complete = s.requested <= 0;
    std::uint32_t state = s.random_start;
    Position position;
    SearchContext context;
    context.filters = s.filters;
    char text[fen_text_capacity];
    const long long end = s.max_tested.value_or(std::numeric_limits<long long>::max());
    for (long long i = 0; i < end && !o.complete; ++i) {
        if (s.generator == RandomGenerator::philox) {
            // Candidate i of the seed, whatever came before it.
            if (i < s.first) i = s.first;
            if (i >= end) break;
            philox_position(position, s.counts, s.no_seventh_rank_pawns, s.philox_seed, i);
        } else {
            random_position(position, s.counts, s.no_seventh_rank_pawns, state);
            if (i < s.first) continue;
        }
        ++o.tested;
        if (test_exact_mate(position, 2 * s.depth - 1, context).verdict != MateVerdict::exact)
            continue;
        write_fen(position, text);
        o.found.push_back({i, text, context.solution_text});
        o.complete = static_cast<long long>(o.found.size()) >= s.requested;
    }
    o.random_end = s.generator == RandomGenerator::philox ? 0 : state;
    return o;
}

Outcome driver_run(SearchPool& pool, const RunSetup& s) {
    Outcome o;
    RunHooks hooks;
    hooks.on_accepted = [&o](const AcceptedCandidate& c) {
        o.found.push_back({c.index, c.board_text, c.key_moves});
    };
    const RunResult r = pool.run(s, hooks);
    EXPECT_EQ(r.found, static_cast<long long>(o.found.size()));
    o.tested = r.tested;
    o.complete = r.complete;
    o.random_end = r.random_end;
    return o;
}

PieceCounts counts_of(std::initializer_list<std::pair<int, int>> pieces) {
    PieceCounts c{};
    c[6 - king] = c[6 + king] = 1;
    for (auto [code, n] : pieces) c[code + 6] = n;
    return c;
}

struct Case {
    const char* name;
    RunSetup setup;
};

std::vector<Case> cases() {
    auto setup = [](PieceCounts counts, int depth, long long requested,
                    std::optional<long long> max_tested, KeyMoveFilters filters, bool no7,
                    std::uint32_t seed, long long first = 0) {
        RunSetup s;
        s.counts = counts;
        s.depth = depth;
        s.requested = requested;
        s.max_tested = max_tested;
        s.filters = filters;
        s.no_seventh_rank_pawns = no7;
        s.random_start = seed;
        s.first = first;
        return s;
    };
    const PieceCounts krr_v_kn = counts_of({{rook, 2}, {-knight, 1}});
    const PieceCounts kq_v_k = counts_of({{queen, 1}});
    const PieceCounts kqrp_v_kbp =
        counts_of({{queen, 1}, {rook, 1}, {pawn, 1}, {-bishop, 1}, {-pawn, 1}});
    const PieceCounts kqr_v_kr = counts_of({{queen, 1}, {rook, 1}, {-rook, 1}});
    return {
        {"mate in 1, count reached", setup(krr_v_kn, 1, 150, {}, {}, 0, 11)},
        {"mate in 1, one solution, bounded", setup(krr_v_kn, 1, 1000000, 3001, {0, 0, 1}, 0, 12)},
        {"mate in 2, every filter", setup(kqrp_v_kbp, 2, 8, {}, {1, 1, 1}, 1, 13)},
        {"mate in 2, bounded before the count", setup(kq_v_k, 2, 1000, 777, {}, 0, 14)},
        {"mate in 3", setup(kqr_v_kr, 3, 3, {}, {}, 0, 15)},
        {"mate in 1 from candidate 1000", setup(krr_v_kn, 1, 50, {}, {}, 0, 16, 1000)},
        {"a share from 500 to 1300", setup(kq_v_k, 2, 1000000, 1300, {}, 0, 17, 500)},
        {"nothing wanted", setup(kq_v_k, 2, 0, {}, {}, 0, 18)},
        // The share of shard 1 of 10 of a run bounded at 7 candidates.
        {"an empty share at the start", setup(kq_v_k, 2, 5, 0, {}, 0, 19)},
        {"an empty share further on", setup(kq_v_k, 2, 5, 500, {}, 0, 19, 500)},
    };
}

// Whatever the number of threads, a run accepts what the one-thread rule accepts, with the
// same counters and the generator left where that rule leaves it, on either generator. The
// pools live across every case, as they do in the dialog.
TEST(ParallelRun, MatchesTheOneThreadRuleForEveryThreadCount) {
    SearchPool pools[] = {SearchPool(1), SearchPool(2), SearchPool(3), SearchPool(8)};
    for (const RandomGenerator generator : {RandomGenerator::lcg, RandomGenerator::philox}) {
        SCOPED_TRACE(generator == RandomGenerator::lcg ? "lcg" : "philox");
        for (Case c : cases()) {
            SCOPED_TRACE(c.name);
            c.setup.generator = generator;
            c.setup.philox_seed = 0x9e3779b97f4a7c15ull * c.setup.random_start;
            const Outcome expected = serial_run(c.setup);
            for (SearchPool& pool : pools) {
                SCOPED_TRACE(pool.threads());
                const Outcome got = driver_run(pool, c.setup);
                EXPECT_EQ(got.found, expected.found);
                EXPECT_EQ(got.tested, expected.tested);
                EXPECT_EQ(got.complete, expected.complete);
                EXPECT_EQ(got.random_end, expected.random_end);
            }
        }
    }
}

// The check runs on the search threads and its analysis reaches the caller; the acceptance
// step sees the survivors in draw order. Both rejections count as tested.
TEST(ParallelRun, CandidateCheckAndAcceptanceStep) {
    RunSetup s;
    s.counts = counts_of({{queen, 1}});
    s.depth = 2;
    s.requested = 10;
    s.random_start = 21;
    RunSetup unchecked = s;
    unchecked.requested = 1000000;
    unchecked.max_tested = 10000;
    const Outcome plain = serial_run(unchecked);

    // Keep candidates with a single key move, note the key; then take every other survivor.
    RunHooks hooks;
    hooks.check = [](SearchedCandidate& c) {
        if (c.key_moves.find(' ') != std::string::npos) return false;
        auto analysis = std::make_shared<ProblemAnalysis>();
        analysis->themes = {c.key_moves};
        c.analysis = std::move(analysis);
        return true;
    };
    std::vector<Found> expected;
    long long survivors = 0, last_index = -1;
    for (const Found& f : plain.found) {
        if (f.keys.find(' ') != std::string::npos) continue;
        if (survivors++ % 2 == 1) continue;
        expected.push_back(f);
        last_index = f.index;
        if (expected.size() == 10) break;
    }
    ASSERT_EQ(expected.size(), 10u);

    for (int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        SearchPool pool(threads);
        long long seen = 0, previous_index = -1;
        hooks.admit = [&seen, &previous_index](const AcceptedCandidate& c) {
            EXPECT_GT(c.index, previous_index);
            previous_index = c.index;
            return seen++ % 2 == 0;
        };
        std::vector<Found> got;
        hooks.on_accepted = [&got](const AcceptedCandidate& c) {
            EXPECT_EQ(c.analysis->themes, std::vector<std::string>{c.key_moves});
            got.push_back({c.index, c.board_text, c.key_moves});
        };
        const RunResult r = pool.run(s, hooks);
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.tested, last_index + 1);
    }
}

// A stop ends the run between groups of results: what was accepted is a prefix of the
// one-thread run, tested counts what was looked at, and the pool takes the next run.
TEST(ParallelRun, StopKeepsDrawOrder) {
    RunSetup s;
    s.counts = counts_of({{queen, 1}, {rook, 1}, {-rook, 1}});
    s.depth = 3;
    s.requested = 1000000;
    s.random_start = 31;
    SearchPool pool(4);
    std::vector<Found> got;
    RunHooks hooks;
    hooks.on_accepted = [&got](const AcceptedCandidate& c) {
        got.push_back({c.index, c.board_text, c.key_moves});
    };
    hooks.should_stop = [&got] { return got.size() >= 3; };
    const RunResult r = pool.run(s, hooks);
    EXPECT_TRUE(r.stopped);
    RunSetup bounded = s;
    bounded.max_tested = r.tested;
    const Outcome expected = serial_run(bounded);
    EXPECT_EQ(got, expected.found);
    EXPECT_EQ(r.random_end, expected.random_end);

    s.requested = 2;
    EXPECT_EQ(driver_run(pool, s).found, serial_run(s).found);
}

}  // namespace

namespace {

// Changes the counts once, before the first group drawn from candidate 300 on, and records
// what looked_at reports.
struct SwitchingObserver {
    PieceCounts later;
    long long switched_at = -1;
    std::vector<Found> found;
    struct Report {
        long long tested, found;
        std::uint32_t random_end;
    };
    std::vector<Report> reports;

    RunHooks hooks() {
        RunHooks h;
        h.on_accepted = [this](const AcceptedCandidate& c) {
            found.push_back({c.index, c.board_text, c.key_moves});
        };
        h.on_looked_at = [this](const RunResult& so_far) {
            reports.push_back({so_far.tested, so_far.found, so_far.random_end});
        };
        h.counts_changed = [this](CountsChange& change) {
            if (switched_at >= 0 || change.next < 300) return false;
            switched_at = change.next;
            change.counts = later;
            return true;
        };
        return h;
    }
};

}  // namespace

// New counts apply from the candidate the driver names on; each report after a group has
// the counters and generator state of the one-thread rule at that point, with every problem
// accepted before it already handed over.
TEST(ParallelRun, CountChangesAndReportsFollowTheSequence) {
    RunSetup s;
    s.counts = counts_of({{queen, 1}});
    s.depth = 2;
    s.requested = 40;
    s.random_start = 41;
    for (int threads : {1, 6}) {
        SCOPED_TRACE(threads);
        SearchPool pool(threads);
        SwitchingObserver observer;
        observer.later = counts_of({{queen, 1}, {rook, 1}});
        const RunResult r = pool.run(s, observer.hooks());
        ASSERT_GE(observer.switched_at, 300);

        // The one-thread rule with the same switch, noting the state before each candidate.
        std::vector<Found> expected;
        std::vector<std::uint32_t> state_before;
        std::uint32_t state = s.random_start;
        Position position;
        SearchContext context;
        char text[fen_text_capacity];
        for (long long i = 0; static_cast<long long>(expected.size()) < s.requested; ++i) {
            state_before.push_back(state);
            random_position(position, i < observer.switched_at ? s.counts : observer.later, 0,
                            state);
            if (test_exact_mate(position, 3, context).verdict != MateVerdict::exact) continue;
            write_fen(position, text);
            expected.push_back({i, text, context.solution_text});
        }
        state_before.push_back(state);
        EXPECT_EQ(observer.found, expected);
        EXPECT_EQ(r.tested, expected.back().index + 1);

        ASSERT_FALSE(observer.reports.empty());
        for (const auto& report : observer.reports) {
            long long before = 0;
            while (before < static_cast<long long>(expected.size()) &&
                   expected[before].index < report.tested)
                ++before;
            EXPECT_EQ(report.found, before);
            EXPECT_EQ(report.random_end, state_before[report.tested]);
        }
        EXPECT_EQ(observer.reports.back().tested, r.tested);
    }
}

// The classic generator has one cycle of 2^32 states, so a run's candidates begin to repeat
// after about 2^32 draws: on KQvK mates in 1, long after its 306 distinct problems are found.
// A distinct share across the first repeat stops there when told to; a plain one goes on and
// sees again what the start of the sequence held. Each part walks 2^32 draws, so they run
// side by side.
TEST(ParallelRun, ClassicSequenceRepeats) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "walks 2^32 draws three times: many minutes under the sanitizers";
#endif
    const PieceCounts kq_v_k = counts_of({{queen, 1}});
    const std::uint32_t seed = 7;
    // The driver's verdict, saved for the plain rule below: where the first repeat is.
    std::vector<SequenceRepeat> told_stop, told_go_on;
    RunSetup distinct;
    distinct.counts = kq_v_k;
    distinct.depth = 1;
    distinct.requested = 1000;
    distinct.random_start = seed;
    RunHooks stop_hooks;
    stop_hooks.admit = distinct_boards_step();
    stop_hooks.on_repeat = [&told_stop](const SequenceRepeat& r) {
        told_stop.push_back(r);
        return true;
    };
    RunSetup plain = distinct;
    plain.requested = std::numeric_limits<long long>::max();
    RunHooks go_on_hooks;
    std::vector<Found> plain_found;
    go_on_hooks.on_accepted = [&plain_found](const AcceptedCandidate& c) {
        plain_found.push_back({c.index, c.board_text, c.key_moves});
    };
    go_on_hooks.on_repeat = [&told_go_on](const SequenceRepeat& r) {
        told_go_on.push_back(r);
        return false;
    };

    // The rule walked plainly: the first candidate that starts where one of the first thousand
    // started (a bitmap of their low bits keeps the walk fast).
    long long first_repeat = -1, earlier = -1;
    {
        std::unordered_map<std::uint32_t, long long> early;
        std::vector<bool> low_bits(1 << 16);
        const CandidateSkipper skipper(kq_v_k, 0);
        std::uint32_t state = seed;
        for (long long i = 0; first_repeat < 0; ++i) {
            if (i < 1000) {
                early.emplace(state, i);
                low_bits[state & 0xffff] = true;
            } else if (low_bits[state & 0xffff]) {
                if (const auto it = early.find(state); it != early.end()) {
                    first_repeat = i;
                    earlier = it->second;
                }
            }
            skipper.skip(state);
        }
    }
    const long long period = first_repeat - earlier;
    // Shares from 300 candidates before the repeat: the distinct one unbounded, the plain one
    // to 300 past it.
    distinct.first = plain.first = first_repeat - 300;
    plain.max_tested = first_repeat + 300;
    RunResult stopped, went_on;
    {
        std::thread other([&] {
            SearchPool pool(1);
            went_on = pool.run(plain, go_on_hooks);
        });
        SearchPool pool(1);
        stopped = pool.run(distinct, stop_hooks);
        other.join();
    }

    ASSERT_EQ(told_stop.size(), 1u);
    EXPECT_EQ(told_stop[0].first_repeat, first_repeat);
    EXPECT_EQ(told_stop[0].period, period);
    EXPECT_EQ(stopped.tested, 300);
    EXPECT_FALSE(stopped.complete);
    EXPECT_FALSE(stopped.stopped);

    ASSERT_EQ(told_go_on.size(), 1u);
    EXPECT_EQ(told_go_on[0].first_repeat, first_repeat);
    EXPECT_EQ(told_go_on[0].period, period);
    ASSERT_TRUE(told_go_on[0].last_accepted.has_value());
    EXPECT_EQ(went_on.tested, 600);
    // From the repeat on, the plain share finds what the start of the sequence held.
    RunSetup start = plain;
    start.first = 0;
    start.max_tested = earlier + 300;
    std::vector<Found> expected;
    for (Found f : serial_run(start).found) {
        if (f.index < earlier) continue;
        f.index += period;
        expected.push_back(f);
    }
    std::vector<Found> after_repeat;
    for (const Found& f : plain_found)
        if (f.index >= first_repeat) after_repeat.push_back(f);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(after_repeat, expected);
}
