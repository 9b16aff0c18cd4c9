#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/position.h"
#include "generate/settings.h"
#include "notation/problem.h"

struct ProblemAnalysis;

// What a generation run tells its caller and asks of it: one record per event and one
// callback per event in RunHooks. An empty callback is skipped.

// One candidate that passed the search (and the candidate check, if any), on its way to the
// acceptance step and the caller: the problem (board text and key moves) with its place in
// the sequence.
struct AcceptedCandidate : Problem {
    long long index = 0;  // its place in the seed's candidate sequence, from 0
    // What the candidate check worked out; null without one. Shared, so that the candidate
    // stays cheap to copy.
    std::shared_ptr<const ProblemAnalysis> analysis;
    // Its record as the writer hook made it on the search thread, if it did: the text, with the
    // running number, which only the order of acceptance tells, to go in at number_at.
    std::string record;
    std::size_t number_at = 0;
};

// A candidate the search has accepted (result 2N - 1), on the search thread: that thread's
// copy of the position (leave it as found) and the key moves.
struct SearchedCandidate {
    Position& position;
    const std::string& key_moves;
    std::shared_ptr<const ProblemAnalysis> analysis;  // set by the check, for the writers
};

// The counters of a run so far, or at its end.
struct RunResult {
    long long found = 0;
    // Candidates from first up to and including the last accepted one when the run
    // completes, else every candidate whose result was looked at.
    long long tested = 0;
    bool complete = false;  // found reached requested
    bool stopped = false;   // should_stop said so
    // lcg: the generator state after the last candidate counted in tested, where a
    // one-thread run would have left it. 0 on philox, which has no state.
    std::uint32_t random_end = 0;
};

struct RunProgress {
    long long tested = 0, found = 0;
};

// Asked before each group of candidates is drawn, next being the first of them.
struct CountsChange {
    PieceCounts& counts;  // change them and return true to apply them from next on
    long long next;
};

// The classic generator's candidates begin to repeat: candidate first_repeat starts where
// candidate first_repeat - period started, and so does every later one, so from there on the
// run sees nothing it has not seen.
struct SequenceRepeat {
    long long first_repeat = 0;
    long long period = 0;
    std::optional<long long> last_accepted;  // the last candidate accepted before first_repeat
};

struct RunHooks {
    // On the search threads, several at once: they must keep no shared mutable state; what
    // they need per thread they create themselves (thread_local, or a value captured by copy
    // and only read).

    // The screen: before the search, with the candidate as drawn (leave the position as
    // found). Returning false rejects the candidate unsearched; it counts as tested. Only for
    // a necessary condition of the check: a candidate it refuses must be one that the search
    // or the check would refuse as well, so that a run accepts the same positions with it or
    // without it, only sooner.
    std::function<bool(Position& position)> screen;
    // The candidate check: right after the search has accepted a candidate. Returning false
    // rejects it: it counts as tested and is not accepted. The analysis it sets travels with
    // the candidate to admit and on_accepted.
    std::function<bool(SearchedCandidate& candidate)> check;
    // The writer: last, for each candidate the search thread accepted, so that the thread
    // that called run() only puts the records together. It may set the candidate's record.
    // With a single search thread it runs on the calling thread instead, before on_accepted
    // (and after admit), as that thread has time to spare then.
    std::function<void(AcceptedCandidate& candidate)> write_record;

    // On the thread that called run(), one at a time in draw order.

    // The acceptance step, for every candidate that passed the search and the check, before
    // it is counted. Returning false rejects it (it counts as tested, found does not move),
    // for instance because it repeats a position accepted earlier in the run. It sees exactly
    // the candidates a one-thread run would, in the same order, so it may keep state across
    // them. Its state belongs to one run. A shard run (first > 0 or not the whole sequence)
    // sees only its own share; a rule over the whole run must be applied where the shards
    // are put together.
    std::function<bool(const AcceptedCandidate& candidate)> admit;
    // Each accepted problem, in draw order.
    std::function<void(const AcceptedCandidate& candidate)> on_accepted;
    // After each group of results has been looked at: the counters so far, every accepted
    // problem up to so_far.tested already passed to on_accepted, and where a one-thread run
    // would have left the generator.
    std::function<void(const RunResult& so_far)> on_looked_at;
    // About every progress interval.
    std::function<void(const RunProgress& progress)> on_progress;
    // Polled after each group of results and at least every 20 ms; true ends the run.
    std::function<bool()> should_stop;
    // A true return with the counts changed applies them to every candidate drawn from
    // change.next on. The calling thread draws a little ahead of the search threads (a few
    // milliseconds of their work), so a change reaches the search after what was drawn
    // before it.
    std::function<bool(CountsChange& change)> counts_changed;
    // Once, when an lcg run's candidates begin to repeat (see SequenceRepeat), after every
    // candidate before first_repeat has been looked at and before any later one is: true
    // ends the run there, as a max_tested of first_repeat would; false lets it go on. A
    // repeat that lies before first is told before anything is looked at.
    std::function<bool(const SequenceRepeat& repeat)> on_repeat;
};

// The hooks' types, for the functions that make them.
using CandidateScreen = decltype(RunHooks::screen);
using CandidateCheck = decltype(RunHooks::check);
using AcceptanceStep = decltype(RunHooks::admit);
