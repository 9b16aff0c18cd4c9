// libFuzzer target for the shard reader and merge. Whatever the bytes, read_shards and
// merge_shards answer without a fault and refuse with a message; what they accept is sound:
// every record's board reads and its key moves are moves of it, a shard written again reads
// back the same (its repeat too), and a merge lists the candidates of one run once each, in
// sequence order, and a repeat of the sequence within the run.
//
// Byte 0 picks the mode. Even: the rest is the text of shard files, as merge reads it. Odd:
// the rest is the records of one shard, a line each (board text, a tab, key moves), written
// with a correct closing check, so that the records themselves are what is tried.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generate/shard.h"
#include "notation/fen.h"
#include "notation/system_notation.h"

namespace {

[[noreturn]] void fault(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    __builtin_trap();
}

bool same(const Shard& a, const Shard& b) {
    if (!a.header.same_run(b.header) || a.header.k != b.header.k ||
        a.accepted.size() != b.accepted.size() || a.repeat.has_value() != b.repeat.has_value() ||
        (a.repeat && (a.repeat->first_repeat != b.repeat->first_repeat ||
                      a.repeat->period != b.repeat->period)))
        return false;
    for (std::size_t i = 0; i < a.accepted.size(); ++i)
        if (a.accepted[i].index != b.accepted[i].index ||
            static_cast<const Problem&>(a.accepted[i]) !=
                static_cast<const Problem&>(b.accepted[i]))
            return false;
    return true;
}

void check_accepted(const std::vector<Shard>& shards, std::string_view text) {
    for (const Shard& shard : shards) {
        for (const AcceptedCandidate& c : shard.accepted) {
            Position p;
            std::string error;
            if (!read_fen(c.board_text, p, error)) fault("a record's board does not read", text);
            if (moves_by_text(p, c.key_moves).empty()) fault("a record's keys are no moves", text);
        }
        std::vector<Shard> again;
        std::string error;
        if (!read_shards(write_shard(shard), again, error) || again.size() != 1 ||
            !same(again[0], shard))
            fault("a shard written again reads back differently", text);
    }
    ShardHeader run;
    std::vector<AcceptedCandidate> merged;
    std::optional<SequenceRepeat> repeat;
    std::string error;
    if (!merge_shards(shards, run, merged, repeat, error)) {
        if (error.empty()) fault("merge refused without a message", text);
        return;
    }
    if (repeat && (repeat->period < 1 || repeat->period > repeat->first_repeat ||
                   repeat->first_repeat >= run.max_tested))
        fault("a repeat outside the run", text);
    for (std::size_t i = 0; i < merged.size(); ++i)
        if (merged[i].index < 0 || merged[i].index >= run.max_tested ||
            (i > 0 && merged[i].index <= merged[i - 1].index))
            fault("merged candidates out of order", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text(rest);
    if (data[0] % 2 == 1) {
        Shard shard;
        shard.header = {1, 1, 5, 1000000, 2, "KQvK"};
        for (std::size_t at = 0; at < rest.size();) {
            const std::size_t end = std::min(rest.find('\n', at), rest.size());
            const std::string_view line = rest.substr(at, end - at);
            const std::size_t tab = std::min(line.find('\t'), line.size());
            AcceptedCandidate c;
            c.index = static_cast<long long>(shard.accepted.size()) * 3;
            c.board_text = line.substr(0, tab);
            c.key_moves = tab < line.size() ? line.substr(tab + 1) : "";
            shard.accepted.push_back(std::move(c));
            at = end + 1;
        }
        text = write_shard(shard);
    }
    std::vector<Shard> shards;
    std::string error;
    if (!read_shards(text, shards, error)) {
        if (error.empty()) fault("refused without a message", text);
        return 0;
    }
    check_accepted(shards, text);
    return 0;
}
