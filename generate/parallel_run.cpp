#include "generate/parallel_run.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "generate/random_position.h"
#include "notation/fen.h"
#include "problem/exact_mate.h"

namespace {

// Candidates travel in groups: one claim, one hand-back and one look per group keep the
// threads off each other's cache lines. A mate in 1 takes about a tenth of a microsecond, so
// its groups are long enough that the misses on what another thread wrote (the group's
// marks, its results, the counters) are a small share of their search. Deeper searches take
// long enough for smaller groups, which keep the ring's share of slow candidates fair. A
// mate in 3 takes most of a millisecond: in groups of four, the end of a run waits on four
// candidates where it waited on sixteen.
constexpr int group_capacity = 256;
constexpr int group_size(int depth) {
    return depth == 1 ? 256 : depth == 2 ? 16 : 4;
}
// Unclaimed groups kept ready per search thread: about two milliseconds of work for a
// cheap material at depth 2 and 3, and a few hundred microseconds at depth 1.
constexpr int lead_groups = 8;
// Groups in flight per search thread: enough that one slow search (a mate in 3 can take a
// thousand times the average) does not hold the others up.
constexpr int groups_per_thread = 64;
// Candidates this thread marks between looks at the results: a few microseconds.
constexpr std::size_t caller_mark_slice = 256;
// Candidates skipped between looks at the stop: a fraction of a millisecond.
constexpr long long skip_poll_interval = 4096;

// Notices the first candidate of an lcg sequence that starts where an earlier one started.
// The generator has full period 2^32, so two candidates start at the same state exactly when
// the draws between them are a multiple of 2^32: the first repeat is a candidate that starts
// 2^32 draws after one of the first lap. The second lap falls into step with the first
// within a few candidates; the draws before each of the first early_capacity candidates are
// kept to see where.
class CycleWatch {
  public:
    // Room for the kept candidates up front: they come one per candidate, where a growing
    // vector's copies would show.
    CycleWatch() { early_.reserve(early_capacity); }
    // Told the draws made before candidate i, for i = 0, 1, ... in turn: true when candidate
    // i is the first that repeats, with period set to how many candidates back. Between the
    // first candidates and the second lap it costs one comparison.
    bool repeats(long long i, std::uint64_t draws_before, long long& period) {
        return draws_before >= look_from_ && look(i, draws_before, period);
    }
    // No candidate with fewer draws before it needs telling: repeats is false.
    std::uint64_t quiet_below() const { return look_from_; }

  private:
    static constexpr std::uint64_t lap = std::uint64_t{1} << 32;
    static constexpr std::size_t early_capacity = 1 << 16;
    static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

    bool look(long long i, std::uint64_t draws_before, long long& period) {
        if (draws_before < lap) {
            early_.push_back(draws_before);
            if (early_.size() == early_capacity) look_from_ = lap;
            return false;
        }
        const std::uint64_t again = draws_before - lap;
        while (next_ < early_.size() && early_[next_] < again) ++next_;
        // Past the candidates kept without falling into step, nothing more can be told; after
        // a repeat nothing more needs to be.
        if (next_ < early_.size() && early_[next_] > again) return false;
        look_from_ = never;
        if (next_ == early_.size()) return false;
        period = i - static_cast<long long>(next_);
        return true;
    }

    std::vector<std::uint64_t> early_;
    std::uint64_t look_from_ = 0;  // draws below which no candidate needs a look
    std::size_t next_ = 0;         // the first kept candidate the second lap has not passed
};

}  // namespace

// A group of consecutive candidates, given by the generator state each starts from. The
// calling thread only skips through the draws (CandidateSkipper) to find where each
// candidate starts; the search thread replays them to load the position. Loading is most of
// the cost of drawing, so it is spread over the search threads and drawing keeps up with
// them even when a search takes no longer than a draw.
struct alignas(64) Group {
    long long first = 0;  // index of its first candidate
    int size = 0;
    PieceCounts counts{};
    std::uint32_t states[group_capacity + 1] = {};  // states[size]: the state after the last
    // lcg: where the placing that stood began, so that the search thread replays that one
    // alone (most candidates take two).
    std::uint32_t placings[group_capacity] = {};
    // Filled by the search thread: the first accepted_count. The others are kept from earlier
    // uses, so that their strings' room is used again rather than allocated on one thread
    // and freed on another for every problem.
    std::vector<AcceptedCandidate> accepted;
    std::size_t accepted_count = 0;
    std::atomic<bool> searched{false};
};

// The candidates found in one stretch of an lcg sequence by a search thread, parsing from the
// stretch's first draw as if a candidate started there: where each starts, from that one on
// until the parse has run a margin past the stretch. Two parses of the same draws fall into
// step within a few candidates, so the candidates of the run itself, reaching the stretch,
// soon meet one of these and from there on are these.
constexpr std::uint64_t mark_stretch = std::uint64_t{1} << 16;  // draws
constexpr std::uint64_t mark_margin = std::uint64_t{1} << 12;
struct alignas(64) MarkChunk {
    std::atomic<long long> ready{-1};     // the stretch whose marks it holds
    std::size_t size = 0;                 // its candidates; the vectors have room for any
    std::vector<std::uint32_t> states;    // the state each candidate starts at
    std::vector<std::uint32_t> offsets;   // and its first draw, from the stretch's first
    std::vector<std::uint32_t> placings;  // and where its placing that stood began
};

// Group g lives in ring[g % ring.size()]. The calling thread draws group g only after it has
// looked at group g - ring.size(), so a group is never redrawn while a search thread still
// works on it.
struct Pipeline {
    Pipeline(std::size_t groups, std::size_t chunk_slots, std::size_t threads)
        : ring(groups), chunks(chunk_slots), busy(threads) {}
    // What the search threads read for every candidate sits on lines that only change
    // between runs; every counter that a thread writes during a run has a line of its own, as
    // a mate in 1 takes about as long as a miss on a line another core has just written.
    std::vector<Group> ring;
    // lcg: stretch c of the marking (draws c * mark_stretch on from marking_start) lives in
    // chunks[c % chunks.size()]; a search thread takes the next stretch only when its slot's
    // last one has been released by the calling thread.
    std::vector<MarkChunk> chunks;
    const CandidateSkipper* mark_skipper = nullptr;
    std::uint32_t marking_start = 0;
    std::atomic<bool> marking{false};
    bool write_on_search_threads = false;
    // The run's settings, written while stop is set.
    int plies = 0;
    KeyMoveFilters filters;
    bool no_seventh_rank_pawns = false;
    const RunHooks* hooks = nullptr;
    RandomGenerator generator = RandomGenerator::lcg;
    std::uint64_t philox_seed = 0;
    // Set between runs: search threads take nothing, and the calling thread may reset the
    // ring once no search thread is busy.
    std::atomic<bool> stop{true};
    std::atomic<bool> quit{false};
    alignas(64) std::atomic<long long> next_chunk{0};
    std::atomic<long long> released_chunks{0};
    alignas(64) std::atomic<long long> drawn{0};    // groups written to the ring in this run
    alignas(64) std::atomic<long long> claimed{0};  // groups taken by search threads
    // Search thread t between a look at stop and the end of its group or stretch: a flag
    // each, so that taking work writes no line that the others write.
    struct alignas(64) Busy {
        std::atomic<bool> on{false};
    };
    std::vector<Busy> busy;
    // Search threads asleep until more is drawn; woken only when there are some, as a
    // wake-up costs a system call.
    alignas(64) std::atomic<int> sleepers{0};
    alignas(64) std::mutex draw_mutex;
    std::condition_variable more_drawn;
    // The calling thread sleeps here when it can neither draw nor look at the next result.
    // It is woken when few unclaimed groups are left, and for a searched group only when it
    // waits for results (everything drawn, or the ring full) or when the candidates accepted
    // so far may reach the count asked for: a wake-up for every group would cost a system
    // call each few dozen microseconds on cheap mates in 1.
    alignas(64) std::atomic<bool> collector_waiting{false};
    std::atomic<bool> collector_wants_results{false};
    std::atomic<long long> low_water{0};  // unclaimed groups below which it wants waking
    // The total of accepted at which the collector may have enough to end the run.
    std::atomic<long long> enough_accepted{std::numeric_limits<long long>::max()};
    // Candidates accepted by searched groups in this run.
    alignas(64) std::atomic<long long> accepted{0};
    alignas(64) std::mutex mutex;
    std::condition_variable result_ready;

    bool work_left() const { return !stop.load() && claimed.load() < drawn.load(); }
    bool marking_left() const {
        return marking.load() && !stop.load() &&
               next_chunk.load() < released_chunks.load() + static_cast<long long>(chunks.size());
    }
    // Takes the next stretch to mark, if its slot is free.
    bool claim_stretch(long long& c) {
        c = next_chunk.load();
        return marking_left() &&
               c < released_chunks.load() + static_cast<long long>(chunks.size()) &&
               next_chunk.compare_exchange_strong(c, c + 1);
    }
    bool any_busy() const {
        return std::any_of(busy.begin(), busy.end(), [](const Busy& b) { return b.on.load(); });
    }
};

namespace {

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Wakes one sleeping search thread, if any. Taking the lock orders the wake-up after a
// sleeper's last look at the counters.
void wake_one(Pipeline& pipe) {
    if (pipe.sleepers.load() == 0) return;
    { std::lock_guard<std::mutex> lock(pipe.draw_mutex); }
    pipe.more_drawn.notify_one();
}

void wake_collector(Pipeline& pipe) {
    if (!pipe.collector_waiting.load()) return;
    std::lock_guard<std::mutex> lock(pipe.mutex);
    pipe.result_ready.notify_one();
}

// The state draws steps of the generator after state, in about 2 log2(steps) products.
std::uint32_t lcg_jump(std::uint32_t state, std::uint64_t steps) {
    std::uint32_t a = 214013u, c = 2531011u;  // one step: x -> a x + c
    std::uint32_t jump_a = 1, jump_c = 0;     // the steps so far
    for (; steps > 0; steps >>= 1) {
        if (steps & 1) {
            jump_a *= a;
            jump_c = jump_c * a + c;
        }
        c *= a + 1;
        a *= a;
    }
    return jump_a * state + jump_c;
}

// A stretch being marked: where its parse has got to.
struct Marking {
    long long stretch = -1;        // none
    CandidateSkipper::Marks walk;  // its draws counted from the stretch's first
};

void begin_marking(Pipeline& pipe, Marking& m, long long c) {
    MarkChunk& chunk = pipe.chunks[static_cast<std::size_t>(c) % pipe.chunks.size()];
    m.stretch = c;
    m.walk = {lcg_jump(pipe.marking_start, static_cast<std::uint64_t>(c) * mark_stretch),
              0,
              chunk.states.data(),
              chunk.offsets.data(),
              chunk.placings.data(),
              0};
}

constexpr std::uint64_t mark_end = mark_stretch + mark_margin;

void publish(Pipeline& pipe, const Marking& m) {
    MarkChunk& chunk = pipe.chunks[static_cast<std::size_t>(m.stretch) % pipe.chunks.size()];
    chunk.size = m.walk.size;
    chunk.ready.store(m.stretch);
}

// Marks about limit more candidates of m's stretch; true once it is over (published, or
// given up as the run has ended).
bool mark_some(Pipeline& pipe, Marking& m, std::size_t limit) {
    for (std::size_t done = 0; m.walk.draws < mark_end;) {
        if (done >= limit) return false;
        // A run that has ended needs none of it.
        if (pipe.stop.load(std::memory_order_relaxed)) return true;
        const std::size_t before = m.walk.size;
        pipe.mark_skipper->mark(m.walk, mark_end, std::min<std::size_t>(1024, limit - done));
        done += m.walk.size - before;
    }
    publish(pipe, m);
    return true;
}

void search_group(Pipeline& pipe, Group& group, Position& position, SearchContext& context) {
    group.accepted_count = 0;
    // The marks come from the thread that drew the group: ask for all their lines at once
    // rather than wait on each in turn.
    if (pipe.generator == RandomGenerator::lcg)
        for (int j = 0; j < group.size; j += 64 / sizeof group.placings[0])
            __builtin_prefetch(group.placings + j);
    // The kept slots and their records' room were last read on the calling thread: ask to
    // own them now, rather than wait on each as it is written.
    for (const AcceptedCandidate& kept : group.accepted) {
        __builtin_prefetch(&kept, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&kept) + 64, 1);
        __builtin_prefetch(kept.record.data(), 1);
        __builtin_prefetch(kept.record.data() + 64, 1);
    }
    char board_text[fen_text_capacity];
    for (int j = 0; j < group.size; ++j) {
        // A run that has ended reads nothing more of this group.
        if (pipe.stop.load(std::memory_order_relaxed)) return;
        if (pipe.generator == RandomGenerator::philox) {
            philox_position(position, group.counts, pipe.no_seventh_rank_pawns, pipe.philox_seed,
                            group.first + j);
        } else {
            std::uint32_t state = group.placings[j];
            random_position(position, group.counts, pipe.no_seventh_rank_pawns, state);
        }
        const RunHooks& hooks = *pipe.hooks;
        if (hooks.screen && !hooks.screen(position)) continue;
        if (test_exact_mate(position, pipe.plies, context).verdict != MateVerdict::exact) continue;
        std::shared_ptr<const ProblemAnalysis> analysis;
        if (hooks.check) {
            SearchedCandidate searched{position, context.solution_text, nullptr};
            if (!hooks.check(searched)) continue;
            analysis = std::move(searched.analysis);
        }
        if (group.accepted_count == group.accepted.size()) group.accepted.emplace_back();
        AcceptedCandidate& candidate = group.accepted[group.accepted_count++];
        candidate.analysis = std::move(analysis);
        candidate.index = group.first + j;
        write_fen(position, board_text);
        candidate.board_text = board_text;
        candidate.key_moves = context.solution_text;
        candidate.record.clear();
        candidate.number_at = 0;
        if (hooks.write_record && pipe.write_on_search_threads) hooks.write_record(candidate);
    }
    group.searched.store(true);
    const long long count = static_cast<long long>(group.accepted_count);
    const long long accepted = count == 0 ? pipe.accepted.load(std::memory_order_relaxed)
                                          : pipe.accepted.fetch_add(count) + count;
    if (pipe.collector_wants_results.load() || accepted >= pipe.enough_accepted.load())
        wake_collector(pipe);
}

// The calling thread's walk along the run's lcg candidates: where the next one starts. It
// follows a stretch the search threads have marked once it has met it, and skips through the
// draws itself where none is ready, so that what it tells never depends on their timing.
class MarkCursor {
  public:
    // state: where the marking starts; use_marks: whether the search threads mark ahead;
    // own: the stretch the calling thread marks itself, if any.
    MarkCursor(Pipeline& pipe, const CandidateSkipper& skipper, Marking& own, std::uint32_t state,
               bool use_marks)
        : pipe_(pipe), skipper_(skipper), own_(own), state_(state), use_marks_(use_marks) {}

    std::uint32_t state() const { return state_; }
    // Where the placing that stood began, for the candidate advance last went past.
    std::uint32_t placing() const { return placing_; }
    // Draws from the marking's start to the candidate's first.
    std::uint64_t draws() const { return draws_; }

    void advance() {
        if (following_ >= 0) {
            const MarkChunk& chunk = slot(following_);
            placing_ = chunk.placings[index_];
            if (index_ + 1 < chunk.size) {
                ++index_;
                state_ = chunk.states[index_];
                draws_ = start_of(following_) + chunk.offsets[index_];
            } else {
                following_ = -1;
                skipper_.skip(state_, draws_, placing_);
            }
        } else {
            skipper_.skip(state_, draws_, placing_);
        }
        if (!use_marks_) return;
        // The next stretch, once the walk has reached it.
        const long long next =
            following_ >= 0 ? following_ + 1 : static_cast<long long>(draws_ / mark_stretch);
        if (draws_ >= start_of(next)) meet(next);
        const long long needed = following_ >= 0 ? following_ : next;
        if (released_ < needed) release(needed);
    }

    // Takes the candidates from here whose first draw lies below below, up to n, into
    // states: as many as the stretch followed holds at once, else one (or none).
    int take(std::uint32_t* states, std::uint32_t* placings, int n, std::uint64_t below) {
        if (draws_ >= below) return 0;
        if (following_ < 0) {
            states[0] = state_;
            advance();
            placings[0] = placing_;
            return 1;
        }
        const MarkChunk& chunk = slot(following_);
        int k = static_cast<int>(std::min<std::size_t>(n, chunk.size - index_));
        if (start_of(following_) + chunk.offsets[index_ + k - 1] >= below) k = 1;
        std::copy_n(chunk.states.data() + index_, k, states);
        std::copy_n(chunk.placings.data() + index_, k, placings);
        // Past the last taken: as advance leaves it, though it may meet the next stretch a
        // few candidates later than one step at a time would.
        index_ += static_cast<std::size_t>(k) - 1;
        state_ = chunk.states[index_];
        draws_ = start_of(following_) + chunk.offsets[index_];
        advance();
        return k;
    }

  private:
    MarkChunk& slot(long long c) const {
        return pipe_.chunks[static_cast<std::size_t>(c) % pipe_.chunks.size()];
    }
    static std::uint64_t start_of(long long c) {
        return static_cast<std::uint64_t>(c) * mark_stretch;
    }

    // Follows stretch c from here if its marks are ready and one of them is where the walk is.
    void meet(long long c) {
        if (c >= released_ + static_cast<long long>(pipe_.chunks.size())) return;
        if (own_.stretch == c) finish_own();
        const MarkChunk& chunk = slot(c);
        if (chunk.ready.load() != c) return;
        if (probing_ != c) {
            probing_ = c;
            probe_ = 0;
        }
        const std::size_t size = chunk.size;
        const std::uint64_t start = start_of(c);
        while (probe_ < size && start + chunk.offsets[probe_] < draws_) ++probe_;
        if (probe_ < size && start + chunk.offsets[probe_] == draws_) {
            following_ = c;
            index_ = probe_;
        }
    }

    // Hands the slots of the stretches before needed back, each once its marking is over
    // or was never begun.
    void release(long long needed) {
        while (released_ < needed) {
            if (own_.stretch == released_) finish_own();
            if (slot(released_).ready.load() != released_) {
                long long unclaimed = released_;
                if (!pipe_.next_chunk.compare_exchange_strong(unclaimed, released_ + 1))
                    return;  // still being marked
            }
            pipe_.released_chunks.store(++released_);
        }
    }

    // The walk needs the stretch this thread is marking between its other work: no other
    // thread will finish it.
    void finish_own() {
        mark_some(pipe_, own_, std::numeric_limits<std::size_t>::max());
        own_.stretch = -1;
    }

    Pipeline& pipe_;
    const CandidateSkipper& skipper_;
    Marking& own_;
    std::uint32_t state_;
    std::uint32_t placing_ = 0;
    std::uint64_t draws_ = 0;
    bool use_marks_;
    long long following_ = -1;  // the stretch followed, if any
    std::size_t index_ = 0;     // of the current candidate in it
    long long probing_ = -1;    // the stretch looked through for a meeting
    std::size_t probe_ = 0;
    long long released_ = 0;
};

}  // namespace

SearchPool::SearchPool(int threads, bool yield_to_others)
    : pipe_(std::make_unique<Pipeline>(static_cast<std::size_t>(groups_per_thread) *
                                           static_cast<std::size_t>(std::max(1, threads)),
                                       static_cast<std::size_t>(4 + 2 * std::max(1, threads)),
                                       static_cast<std::size_t>(std::max(1, threads)))) {
    for (int t = 0; t < std::max(1, threads); ++t)
        workers_.emplace_back([this, t, yield_to_others] { work(t, yield_to_others); });
}

SearchPool::~SearchPool() {
    {
        std::lock_guard<std::mutex> lock(pipe_->draw_mutex);
        pipe_->quit.store(true);
    }
    pipe_->more_drawn.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SearchPool::work(int index, bool yield_to_others) {
    // A batch thread keeps its share of the processors but gives way whenever an
    // interactive thread (a window's) wakes up.
    if (yield_to_others) {
        sched_param param{};
        param.sched_priority = 0;
        sched_setscheduler(static_cast<pid_t>(syscall(SYS_gettid)), SCHED_BATCH, &param);
    }
    Pipeline& pipe = *pipe_;
    std::atomic<bool>& busy = pipe.busy[static_cast<std::size_t>(index)].on;
    SearchContext context;
    Position position;
    while (!pipe.quit.load()) {
        // Marking comes first: the calling thread draws no faster than it is marked for.
        if (pipe.marking_left()) {
            busy.store(true);
            if (long long c = 0; pipe.claim_stretch(c)) {
                Marking m;
                begin_marking(pipe, m, c);
                mark_some(pipe, m, std::numeric_limits<std::size_t>::max());
            }
            busy.store(false, std::memory_order_release);
            continue;
        }
        if (pipe.work_left()) {
            busy.store(true);
            long long g = pipe.claimed.load();
            // Only drawn groups are taken, so a sleeping thread holds none back.
            if (!pipe.stop.load() && g < pipe.drawn.load() &&
                pipe.claimed.compare_exchange_strong(g, g + 1)) {
                const long long unclaimed = pipe.drawn.load() - g - 1;
                // Pass the wake-up on while there is more than this thread can take.
                if (unclaimed > 0) wake_one(pipe);
                if (unclaimed <= pipe.low_water.load(std::memory_order_relaxed))
                    wake_collector(pipe);
                context.filters = pipe.filters;
                search_group(pipe, pipe.ring[static_cast<std::size_t>(g) % pipe.ring.size()],
                             position, context);
            }
            busy.store(false, std::memory_order_release);
            continue;
        }
        // The next group is usually a few microseconds away: look again a while before going
        // to sleep.
        for (int spin = 0;
             spin < 256 && !pipe.work_left() && !pipe.marking_left() && !pipe.quit.load(); ++spin)
            pause_briefly();
        if (pipe.work_left() || pipe.marking_left()) continue;
        std::unique_lock<std::mutex> lock(pipe.draw_mutex);
        pipe.sleepers.fetch_add(1);
        pipe.more_drawn.wait(lock, [&] { return pipe.work_left() || pipe.quit.load(); });
        pipe.sleepers.fetch_sub(1);
    }
}

RunResult SearchPool::run(const RunSetup& setup, const RunHooks& hooks, int progress_interval_ms) {
    RunResult outcome;
    Pipeline& pipe = *pipe_;
    std::uint32_t state = setup.random_start;
    PieceCounts counts = setup.counts;
    const bool lcg = setup.generator == RandomGenerator::lcg;
    // Built again only when the counts change.
    CandidateSkipper skipper(counts, setup.no_seventh_rank_pawns);
    // lcg: the draws made before candidate next, for the cycle test, and a repeat found but
    // not told yet.
    std::uint64_t draws = 0;
    // Once it has told a repeat, the watch tells no other.
    std::optional<CycleWatch> watch;
    if (lcg && hooks.on_repeat) watch.emplace();
    std::optional<SequenceRepeat> repeat;
    long long period = 0;
    // On lcg the candidates before first are only skipped, to reach the state the first
    // starts at. Skipping to a share far into the sequence can take hours: it answers a stop
    // as the search does.
    for (long long i = 0; lcg && i < setup.first;) {
        for (const long long stretch_end = std::min(setup.first, i + skip_poll_interval);
             i < stretch_end; ++i) {
            if (watch && watch->repeats(i, draws, period)) {
                repeat = SequenceRepeat{i, period, {}};
            }
            skipper.skip(state, draws);
        }
        if (hooks.should_stop && hooks.should_stop()) {
            outcome.stopped = true;
            return outcome;
        }
    }
    if (lcg) outcome.random_end = state;
    if (setup.requested <= 0) {
        outcome.complete = true;
        return outcome;
    }
    if (repeat) {
        if (hooks.on_repeat(*repeat)) return outcome;
        repeat.reset();
    }

    const long long threads = static_cast<long long>(workers_.size());
    // The search threads mark ahead where the draws cannot change under them; one thread
    // would only mark what this one marks as fast.
    const bool use_marks = lcg && !hooks.counts_changed && threads >= 2;
    pipe.mark_skipper = &skipper;
    pipe.marking_start = state;
    // Room for the most candidates a stretch can hold, each taking a draw a man at least.
    const std::size_t most_marks =
        use_marks ? (mark_stretch + mark_margin) / static_cast<std::uint64_t>(skipper.men()) + 1
                  : 0;
    for (MarkChunk& chunk : pipe.chunks) {
        chunk.ready.store(-1);
        if (chunk.states.size() < most_marks) {
            chunk.states.resize(most_marks);
            chunk.offsets.resize(most_marks);
            chunk.placings.resize(most_marks);
        }
    }
    pipe.next_chunk.store(0);
    pipe.released_chunks.store(0);
    pipe.marking.store(use_marks);
    Marking own_marking;
    MarkCursor cursor(pipe, skipper, own_marking, state, use_marks);
    const std::uint64_t draws_before_marking = draws;
    // One search thread leaves this one time for the writing.
    pipe.write_on_search_threads = threads >= 2;
    pipe.plies = 2 * setup.depth - 1;
    pipe.filters = setup.filters;
    pipe.no_seventh_rank_pawns = setup.no_seventh_rank_pawns;
    pipe.hooks = &hooks;
    pipe.generator = setup.generator;
    pipe.philox_seed = setup.philox_seed;
    pipe.drawn.store(0);
    pipe.claimed.store(0);
    pipe.accepted.store(0);
    pipe.enough_accepted.store(setup.requested);
    // Unclaimed groups kept ready: enough that no search thread runs dry while this one
    // waits for the processor (a few milliseconds on a busy machine), few enough that a
    // change of the counts reaches the search soon.
    const long long high_water = threads * lead_groups + 2;
    pipe.low_water.store(high_water / 2);
    pipe.stop.store(false);

    const long long slots = static_cast<long long>(pipe.ring.size());
    const long long end =
        std::max(setup.first, setup.max_tested.value_or(std::numeric_limits<long long>::max()));
    const int size = group_size(setup.depth);
    long long next = setup.first;  // the next candidate to draw
    long long drawn = 0, looked = 0;
    long long accepted_looked = 0;  // candidates accepted by the groups looked at
    std::optional<long long> last_accepted;
    // Nothing is drawn past a repeat until the run has decided whether to go on.
    auto can_draw = [&] {
        return next < end && !repeat && drawn - looked < slots &&
               drawn - pipe.claimed.load() < high_water;
    };

    const long long collector_spins = std::min<long long>(2048, 128 * threads);
    using clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(progress_interval_ms);
    auto next_progress = clock::now() + interval;
    for (bool done = false; !done;) {
        bool busy = false;
        // One group at a time, published at once: the search threads never wait for a
        // burst to end.
        if (can_draw()) {
            if (CountsChange change{counts, next};
                hooks.counts_changed && hooks.counts_changed(change))
                skipper = CandidateSkipper(counts, setup.no_seventh_rank_pawns);
            Group& group = pipe.ring[static_cast<std::size_t>(drawn % slots)];
            group.first = next;
            group.size = static_cast<int>(std::min<long long>(size, end - next));
            group.counts = counts;
            for (int j = 0; lcg && j < group.size;) {
                // Where the watch has nothing to tell, in runs of marked candidates.
                const std::uint64_t quiet = !watch ? std::numeric_limits<std::uint64_t>::max()
                                            : watch->quiet_below() > draws_before_marking
                                                ? watch->quiet_below() - draws_before_marking
                                                : 0;
                if (const int k =
                        cursor.take(group.states + j, group.placings + j, group.size - j, quiet);
                    k > 0) {
                    j += k;
                    continue;
                }
                if (watch->repeats(next + j, draws_before_marking + cursor.draws(), period)) {
                    repeat = SequenceRepeat{next + j, period, {}};
                    group.size = j;
                    break;
                }
                group.states[j] = cursor.state();
                cursor.advance();
                group.placings[j++] = cursor.placing();
            }
            group.states[group.size] = cursor.state();
            busy = true;
            if (group.size > 0) {
                next += group.size;
                pipe.drawn.store(++drawn);
                // A search thread that is awake takes the group; one asleep is woken only
                // when none is awake or groups are piling up. The threads pass wake-ups on as
                // they claim, so that the wake-up calls are theirs, not this thread's, which
                // limits a run of mates in 1.
                if (pipe.sleepers.load() == threads || drawn - pipe.claimed.load() > 2)
                    wake_one(pipe);
            }
            // The walk has just handed back the slots of what it passed: take a stretch to
            // mark before the search threads do, so that this thread marks as much as its
            // spare time allows.
            if (long long c = 0; use_marks && own_marking.stretch < 0 && pipe.claim_stretch(c))
                begin_marking(pipe, own_marking, c);
        }

        while (!done && looked < drawn) {
            Group& group = pipe.ring[static_cast<std::size_t>(looked % slots)];
            if (!group.searched.load()) break;
            group.searched.store(false, std::memory_order_relaxed);
            ++looked;
            busy = true;
            accepted_looked += static_cast<long long>(group.accepted_count);
            // The records were written on other cores: ask for all their lines before
            // reading any, rather than wait on each in turn.
            if (pipe.write_on_search_threads)
                for (std::size_t a = 0; a < group.accepted_count; ++a) {
                    const std::string& record = group.accepted[a].record;
                    for (std::size_t at = 0; at < record.size(); at += 64)
                        __builtin_prefetch(record.data() + at);
                }
            for (std::size_t a = 0; a < group.accepted_count; ++a) {
                AcceptedCandidate& candidate = group.accepted[a];
                if (hooks.admit && !hooks.admit(candidate)) continue;
                if (hooks.write_record && !pipe.write_on_search_threads)
                    hooks.write_record(candidate);
                ++outcome.found;
                last_accepted = candidate.index;
                if (hooks.on_accepted) hooks.on_accepted(candidate);
                if (outcome.found >= setup.requested) {
                    const int j = static_cast<int>(candidate.index - group.first);
                    outcome.tested = candidate.index + 1 - setup.first;
                    if (lcg) outcome.random_end = group.states[j + 1];
                    outcome.complete = done = true;
                    if (hooks.on_looked_at) hooks.on_looked_at(outcome);
                    break;
                }
            }
            if (done) break;
            outcome.tested += group.size;
            if (lcg) outcome.random_end = group.states[group.size];
            if (hooks.on_looked_at) hooks.on_looked_at(outcome);
        }
        if (done) break;
        if (repeat && looked == drawn) {
            repeat->last_accepted = last_accepted;
            if (hooks.on_repeat(*repeat)) break;
            repeat.reset();
            continue;
        }
        if (next >= end && looked == drawn) break;
        if (hooks.should_stop && hooks.should_stop()) {
            outcome.stopped = true;
            break;
        }
        if (const auto now = clock::now(); now >= next_progress) {
            if (hooks.on_progress) hooks.on_progress({outcome.tested, outcome.found});
            next_progress = now + interval;
        }
        // This thread marks too, a slice at a time between its other work: with one
        // search thread it would have the time to mark everything, and with many it still
        // has a good share of its time to spare.
        if (!busy && use_marks) {
            if (long long c = 0; own_marking.stretch < 0 && pipe.claim_stretch(c))
                begin_marking(pipe, own_marking, c);
            if (own_marking.stretch >= 0) {
                if (mark_some(pipe, own_marking, caller_mark_slice)) own_marking.stretch = -1;
                continue;
            }
        }
        if (!busy) {
            // A result or a claim is usually a few microseconds away: look again a while
            // before going to sleep, which costs the search thread that wakes us a call.
            auto nothing_to_do = [&] {
                return !can_draw() &&
                       !pipe.ring[static_cast<std::size_t>(looked % slots)].searched.load();
            };
            // The more search threads, the sooner the next result or claim: a sleep costs them
            // the wake-up's latency, and they take groups faster than one is drawn when this
            // thread has nothing else to do.
            for (long long spin = 0; spin < collector_spins && nothing_to_do(); ++spin)
                pause_briefly();
            if (!nothing_to_do()) continue;
            // The groups searched but not looked at yet may hold what ends the run: a
            // search thread wakes us once the accepted ones can make up what is missing.
            const long long missing = setup.requested - outcome.found;
            pipe.enough_accepted.store(missing > std::numeric_limits<long long>::max() -
                                                     accepted_looked
                                           ? std::numeric_limits<long long>::max()
                                           : accepted_looked + missing);
            pipe.collector_wants_results.store(next >= end || repeat || drawn - looked >= slots);
            std::unique_lock<std::mutex> lock(pipe.mutex);
            pipe.collector_waiting.store(true);
            if (!can_draw() && !pipe.ring[static_cast<std::size_t>(looked % slots)].searched.load())
                pipe.result_ready.wait_for(lock, std::chrono::milliseconds(20));
            pipe.collector_waiting.store(false);
        }
    }

    // End the run: no search thread takes another group, and those still on one give up
    // at its next candidate. The ring is reset once none is left.
    {
        std::lock_guard<std::mutex> lock(pipe.draw_mutex);
        pipe.stop.store(true);
    }
    pipe.marking.store(false);
    while (pipe.any_busy()) std::this_thread::yield();
    for (Group& group : pipe.ring) group.searched.store(false);
    pipe.drawn.store(0);
    pipe.claimed.store(0);
    return outcome;
}

int default_search_threads(RandomGenerator generator) {
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    return generator == RandomGenerator::philox ? cores : cores - 1;
}
