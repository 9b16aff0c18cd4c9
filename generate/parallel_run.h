#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/position.h"
#include "generate/random_position.h"
#include "generate/run_hooks.h"
#include "generate/settings.h"

// A batch generation run on every core: candidates drawn in the seed's sequence, searched on
// a pool of threads, and looked at in draw order, so that a run accepts the same positions,
// in the same order and with the same counters, whatever the number of threads.

// What a run needs. The settings are checked by the caller.
struct RunSetup : RunSettings {
    long long requested = 1;  // stop at this many accepted positions
    long long first = 0;      // the first candidate searched; the ones before are only drawn
    // Search candidates up to this place in the sequence; none: no end. An end at or before
    // first leaves nothing to search.
    std::optional<long long> max_tested;
    RandomGenerator generator = RandomGenerator::lcg;
    std::uint32_t random_start = 0;  // lcg: the generator state before candidate 0
    std::uint64_t philox_seed = 0;   // philox: the key of the sequence
};

struct Pipeline;

// A pool of search threads that lives as long as the object, for any number of runs, one at
// a time. The thread calling run() draws and collects; the pool's threads search.
class SearchPool {
  public:
    // With yield_to_others the search threads are scheduled as batch work: they keep their
    // share of the processors, but a window's thread that wakes up gets one first.
    explicit SearchPool(int threads, bool yield_to_others = false);
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()); }

    // Runs one generation run to its end and returns its counters. On lcg the calling thread
    // marks where each candidate starts and watches for the sequence to repeat; on philox
    // each search thread draws the candidates it takes, and only the results pass through
    // the calling thread.
    RunResult run(const RunSetup& setup, const RunHooks& hooks, int progress_interval_ms = 250);

  private:
    void work(int index, bool yield_to_others);

    std::unique_ptr<Pipeline> pipe_;
    std::vector<std::thread> workers_;
};

// The number of search threads a run gets by default: on lcg one per core but one, which is
// left to the thread that draws and collects (it is busy all the time on mates in 1); on
// philox, which leaves that thread little to do, one per core.
int default_search_threads(RandomGenerator generator = RandomGenerator::lcg);
