#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generate/random_position.h"
#include "generate/run_hooks.h"

// One seeded run split over several processes: shard K of N searches its share of the
// first T candidates of the sequence and writes what it accepts with each candidate's place;
// merging every share gives back what one process writes.
//
// A shard file is text:
//   vornisk shard K/N
//   seed S
//   generator philox                       only for the philox generator's shards
//   max-tested T
//   depth D
//   settings <the rest of the run's settings, one canonical text>
//   candidates FIRST END
//   <index>\t<board text>\t<key moves>     one line per accepted candidate, in order
//   repeat FIRST PERIOD                    only when the classic sequence repeats before the
//                                          share ends (see SequenceRepeat)
//   end <lines above> <FNV-1a 64 of everything before this line, 16 hex digits>
// The last line is written only for a finished share, so a cut or edited file is refused.

struct ShardHeader {
    int k = 1, n = 1;
    std::uint64_t seed = 0;  // below 2^32 for lcg
    long long max_tested = 0;
    int depth = 2;
    std::string settings;  // compared as text: material, filters and anything else
    RandomGenerator generator = RandomGenerator::lcg;

    // The same run, whichever share.
    bool same_run(const ShardHeader& other) const {
        return n == other.n && generator == other.generator && seed == other.seed &&
               max_tested == other.max_tested && depth == other.depth && settings == other.settings;
    }
};

struct Shard {
    ShardHeader header;
    std::vector<AcceptedCandidate> accepted;  // in sequence order, within the share
    // Where the run's classic sequence repeats, when the share reaches it (last_accepted is
    // not kept: merge sees every record).
    std::optional<SequenceRepeat> repeat;
};

// Candidates [first, end) of the first max_tested: shard k of n gets an even, contiguous
// share, so that skipping to its start costs the later shards least.
std::pair<long long, long long> shard_range(int k, int n, long long max_tested);

// "K/N" with 1 <= K <= N <= 100000; false with error set otherwise.
bool parse_shard(const std::string& text, int& k, int& n, std::string& error);

std::string write_shard(const Shard& shard);

// Gives the next line of the input, without its end, into line; false when there is none.
using ShardLineSource = std::function<bool(std::string& line)>;

// Every shard of the lines (one file, or several one after another); false with error naming
// the first fault (what it is and on which line) when they are not whole shard files, or
// when a record's board is no position or its key moves are not moves of it. Lines are
// taken one at a time, so a source that bounds them bounds the memory too, but for the
// records read.
bool read_shards(const ShardLineSource& source, std::vector<Shard>& shards, std::string& error);

// The same for a whole text, whose lines end with LF, CR LF or a lone CR.
bool read_shards(std::string_view text, std::vector<Shard>& shards, std::string& error);

// The problems of one run in sequence order, from one of each of its shards, and where its
// sequence repeats when a shard tells it. Refuses shards of different runs (also of different
// generators), a missing share, a share given twice and shards that tell different repeats.
bool merge_shards(std::vector<Shard> shards, ShardHeader& run,
                  std::vector<AcceptedCandidate>& accepted, std::optional<SequenceRepeat>& repeat,
                  std::string& error);
