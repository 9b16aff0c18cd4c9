#include "generate/shard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The shares of a run follow each other from 0 to T and differ by at most one candidate,
// also where T times N does not fit in 64 bits, and with more shards than candidates.
TEST(Shard, SharesCoverTheRunEvenly) {
    const struct {
        long long max_tested;
        int n;
    } rows[] = {
        {1, 1}, {3, 4}, {10, 3}, {1000000000000000000ll, 7}, {999999999999999999ll, 100000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.max_tested);
        long long next = 0, smallest = row.max_tested, largest = 0;
        for (int k = 1; k <= row.n; ++k) {
            const auto [first, end] = shard_range(k, row.n, row.max_tested);
            EXPECT_EQ(first, next);
            smallest = std::min(smallest, end - first);
            largest = std::max(largest, end - first);
            next = end;
        }
        EXPECT_EQ(next, row.max_tested);
        EXPECT_LE(largest - smallest, 1);
    }
}

// A philox shard names its generator and keeps its 64-bit seed; a classic one reads as it
// always did, and its seed stays below 2^32. Merge keeps the generators apart.
TEST(Shard, GeneratorField) {
    Shard philox;
    philox.header = {1, 2, 18446744073709551615ull, 10, 1, "KRBNvKPP", RandomGenerator::philox};
    AcceptedCandidate c;
    c.index = 3;
    c.board_text = "8/K1kp4/3p4/4N3/7B/7R/8/8 w - -";
    c.key_moves = "Rc3#";
    philox.accepted.push_back(c);
    Shard lcg;
    lcg.header = {2, 2, 4294967295ull, 10, 1, "KRBNvKPP", RandomGenerator::lcg};

    const std::string philox_text = write_shard(philox), lcg_text = write_shard(lcg);
    EXPECT_EQ(philox_text.substr(0, philox_text.find("max")),
              "vornisk shard 1/2\nseed 18446744073709551615\ngenerator philox\n");
    EXPECT_EQ(lcg_text.substr(0, lcg_text.find("max")), "vornisk shard 2/2\nseed 4294967295\n");
    std::vector<Shard> read;
    std::string error;
    ASSERT_TRUE(read_shards(philox_text + lcg_text, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].header.generator, RandomGenerator::philox);
    EXPECT_EQ(read[0].header.seed, 18446744073709551615ull);
    EXPECT_EQ(read[1].header.generator, RandomGenerator::lcg);
    ShardHeader run;
    std::vector<AcceptedCandidate> accepted;
    std::optional<SequenceRepeat> repeat;
    EXPECT_FALSE(merge_shards(read, run, accepted, repeat, error));
    EXPECT_NE(error.find("generator"), std::string::npos) << error;

    lcg.header.seed = 4294967296ull;
    read.clear();
    EXPECT_FALSE(read_shards(write_shard(lcg), read, error));
    EXPECT_NE(error.find("seed"), std::string::npos) << error;
}

namespace {

// A finished shard 1/1 of a small run holding these records, its check made as generate
// makes it, so that only what the records say can be wrong.
std::string shard_text(const std::vector<std::pair<std::string, std::string>>& records) {
    Shard shard;
    shard.header = {1, 1, 5, 100, 2, "KQvK"};
    long long index = 0;
    for (const auto& [board, keys] : records) {
        AcceptedCandidate c;
        c.board_text = board;
        c.key_moves = keys;
        c.index = index += 7;
        shard.accepted.push_back(c);
    }
    return write_shard(shard);
}

const std::pair<std::string, std::string> good_record = {"8/8/8/8/Q7/5K2/8/6k1 w - -",
                                                         "Kg3 Qh4 Qa2 Qc2"};

}  // namespace

// A record whose check was made again after an edit is refused all the same when merge could
// not write it: its board no position, its key moves no moves of it. Its line is named.
TEST(Shard, RecordsAreCheckedWhateverTheCheckSays) {
    const struct {
        const char* name;
        std::pair<std::string, std::string> record;
        const char* says;
    } rows[] = {
        {"no board", {"NOT A BOARD", "Kg3"}, "line 8: damaged: candidate 14: its board is no"},
        {"no such move", {good_record.first, "Kg3 Qh9"}, "line 8: damaged: candidate 14: its key"},
        {"no key at all", {good_record.first, ""}, "its key moves are not moves"},
        {"a move the board has not", {good_record.first, "Kh1"}, "its key moves are not moves"},
        // Forged records that read well: the run's material and its keys are checked too.
        {"an extra White queen",
         {"7Q/8/8/8/Q7/5K2/8/6k1 w - -", "Qa2"},
         "its men are not the run's material KQvK"},
        {"a Black man the run has not", {"8/8/8/8/Q7/5K2/8/n5k1 w - -", "Qg4+"}, "material KQvK"},
        {"a key named twice", {good_record.first, "Kg3 Qh4 Qa2 Qa2"}, "Qa2 is named twice"},
        {"a move that is no key",
         {good_record.first, "Kg3 Qh4 Qa2 Qb4"},
         "Qb4 does not force mate in 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Shard> shards;
        std::string error;
        EXPECT_FALSE(read_shards(shard_text({good_record, row.record}), shards, error));
        EXPECT_NE(error.find(row.says), std::string::npos) << error;
    }
    std::vector<Shard> shards;
    std::string error;
    EXPECT_TRUE(read_shards(shard_text({good_record, good_record}), shards, error)) << error;
}

// A shard whose line ends were changed on the way (CR LF, or a lone CR) reads as it was
// written; the check is of the lines, not of their ends.
TEST(Shard, EveryLineEndReadsAlike) {
    const std::string text = shard_text({good_record});
    std::string crlf, cr;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string& variant : {text, crlf, cr, text + text}) {
        std::vector<Shard> shards;
        std::string error;
        ASSERT_TRUE(read_shards(variant, shards, error)) << error;
        ASSERT_FALSE(shards.empty());
        EXPECT_EQ(shards[0].accepted.at(0).board_text, good_record.first);
        EXPECT_EQ(shards[0].accepted.at(0).key_moves, good_record.second);
    }
}

// Where the classic sequence repeats, told by a shard whose share reaches it, comes back from
// its file and out of the merge; shards that disagree, or a repeat past the share, are
// refused.
TEST(Shard, RepeatOfTheSequence) {
    Shard first, second;
    first.header = {1, 2, 7, 1000, 1, "KQvK"};
    second.header = {2, 2, 7, 1000, 1, "KQvK"};
    second.repeat = SequenceRepeat{600, 590, {}};
    const std::string text = write_shard(second);
    EXPECT_NE(text.find("\nrepeat 600 590\nend 0 "), std::string::npos) << text;
    EXPECT_EQ(write_shard(first).find("repeat"), std::string::npos);
    std::vector<Shard> read;
    std::string error;
    ASSERT_TRUE(read_shards(write_shard(first) + text, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].repeat);
    ASSERT_TRUE(read[1].repeat);
    EXPECT_EQ(read[1].repeat->first_repeat, 600);
    EXPECT_EQ(read[1].repeat->period, 590);
    ShardHeader run;
    std::vector<AcceptedCandidate> accepted;
    std::optional<SequenceRepeat> repeat;
    ASSERT_TRUE(merge_shards(read, run, accepted, repeat, error)) << error;
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->first_repeat, 600);

    first.repeat = SequenceRepeat{600, 591, {}};
    first.header.max_tested = second.header.max_tested = 2000;
    read.clear();
    ASSERT_TRUE(read_shards(write_shard(first) + write_shard(second), read, error)) << error;
    EXPECT_FALSE(merge_shards(read, run, accepted, repeat, error));
    EXPECT_NE(error.find("repeat"), std::string::npos) << error;

    // Shard 1/2 of 1000 candidates ends at 500: it cannot have seen a repeat at 600.
    first.header.max_tested = 1000;
    read.clear();
    EXPECT_FALSE(read_shards(write_shard(first), read, error));
    EXPECT_NE(error.find("repeat"), std::string::npos) << error;
}
