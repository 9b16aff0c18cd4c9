#include "generate/shard.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "core/types.h"
#include "generate/material.h"
#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/depths.h"
#include "problem/directmate.h"

namespace {

// Room for the product of two 64-bit counts before a division. GCC and clang both have the
// type; __extension__ says it is used on purpose, so -Wpedantic stays on for everything else.
__extension__ using Int128 = __int128;

std::string hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// A whole decimal number of text, digits only; false for anything else.
template <class Number>
bool number_of(std::string_view text, Number& value) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "K/N" with 1 <= K <= N.
bool shard_number_of(std::string_view text, int& k, int& n) {
    const std::size_t slash = text.find('/');
    return slash != text.npos && number_of(text.substr(0, slash), k) &&
           number_of(text.substr(slash + 1), n) && k >= 1 && k <= n;
}

constexpr std::uint64_t fnv1a_start = 14695981039346656037ull;

std::uint64_t fnv1a_on(std::uint64_t hash, std::string_view text) {
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The lines of shard files one after another, counted, with the check of what was read since
// the start of the current shard (each line with a LF, whatever ended it in the file).
struct ShardLines {
    const ShardLineSource& source;
    std::string current;
    bool peeked = false;  // current holds the next line, not yet taken
    long long line = 0;   // lines taken
    std::uint64_t check = fnv1a_start, check_before = fnv1a_start;

    // Whether no line is left.
    bool done() {
        if (!peeked) peeked = source(current);
        return !peeked;
    }
    // The next line; false when none is left.
    bool next(std::string_view& out) {
        if (done()) return false;
        peeked = false;
        ++line;
        check_before = check;
        check = fnv1a_on(fnv1a_on(check, current), "\n");
        out = current;
        return true;
    }
};

// The value after "name " on the next line.
bool field(ShardLines& in, std::string_view name, std::string_view& value) {
    std::string_view line;
    if (!in.next(line) || line.substr(0, name.size() + 1) != std::string(name) + " ") return false;
    value = line.substr(name.size() + 1);
    return true;
}

std::size_t word_count(std::string_view text) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        words += text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
    return words;
}

// What merge writes of a record must be sound: a board the reader takes, holding the men of
// the run's material (the first word of its settings) and no others, and key moves that are
// legal moves of it, as many as named, each once, each forcing mate within the run's depth.
// Whether the keys are every key the run's rule gives is left to the closing check: finding
// them costs the search again.
std::string record_fault(const AcceptedCandidate& c, const ShardHeader& h) {
    Position p;
    std::string why;
    if (!read_fen(c.board_text, p, why)) return "its board is no position: " + why;
    const std::string signature = h.settings.substr(0, h.settings.find(' '));
    PieceCounts counts{};
    if (!parse_material(signature, counts, why)) return "the run's settings name no material";
    PieceCounts men{};
    for (const PieceCode code : p.board) ++men[code + 6];
    men[6] = counts[6] = 0;
    if (men != counts) return "its men are not the run's material " + signature;
    const std::vector<Move> keys = moves_by_text(p, c.key_moves);
    if (keys.empty() || keys.size() != word_count(c.key_moves))
        return "its key moves are not moves of its board";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string name = write_system_move(keys[i], p);
        if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), keys[i]) !=
            keys.begin() + static_cast<std::ptrdiff_t>(i))
            return "its key move " + name + " is named twice";
        if (!move_mates_within(p, keys[i], h.depth))
            return "its key move " + name + " does not force mate in " + std::to_string(h.depth);
    }
    return {};
}

bool read_one(ShardLines& in, Shard& shard, std::string& error) {
    in.check = fnv1a_start;
    auto fault = [&](const std::string& what) {
        error = "line " + std::to_string(in.line) + ": " + what;
        return false;
    };
    std::string_view value;
    ShardHeader& h = shard.header;
    if (!field(in, "vornisk shard", value)) return fault("not the start of a shard file");
    if (!shard_number_of(value, h.k, h.n))
        return fault("a shard number K/N with 1 <= K <= N was expected");
    if (!field(in, "seed", value) || !number_of(value, h.seed)) return fault("no seed");
    // Only the philox generator's shards name their generator; the classic one's files are
    // as they always were.
    if (!in.done() && in.current.rfind("generator ", 0) == 0) {
        if (!field(in, "generator", value) || value != "philox")
            return fault("the generator must be philox when named");
        h.generator = RandomGenerator::philox;
    }
    if (h.generator == RandomGenerator::lcg && h.seed > 0xffffffffu)
        return fault("a seed of the lcg generator is below 2^32");
    if (!field(in, "max-tested", value) || !number_of(value, h.max_tested) || h.max_tested < 1)
        return fault("no max-tested");
    if (!field(in, "depth", value) || !number_of(value, h.depth) || h.depth < shallowest_depth ||
        h.depth > deepest_depth)
        return fault("no depth");
    if (!field(in, "settings", value)) return fault("no settings");
    h.settings = value;
    long long first = 0, end = 0;
    if (!field(in, "candidates", value)) return fault("no candidate range");
    const std::size_t blank = value.find(' ');
    if (blank == value.npos || !number_of(value.substr(0, blank), first) ||
        !number_of(value.substr(blank + 1), end) ||
        std::make_pair(first, end) != shard_range(h.k, h.n, h.max_tested))
        return fault("the candidate range is not shard " + std::to_string(h.k) + "/" +
                     std::to_string(h.n) + "'s share");

    for (std::string_view line;;) {
        if (!in.next(line)) return fault("the file ends before its last line: not finished");
        if (line.substr(0, 7) == "repeat ") {
            const std::string_view numbers = line.substr(7);
            const std::size_t space = numbers.find(' ');
            SequenceRepeat r;
            // The first repeat starts where candidate FIRST - PERIOD started, and it comes
            // before the share's end.
            if (shard.repeat || space == numbers.npos ||
                !number_of(numbers.substr(0, space), r.first_repeat) ||
                !number_of(numbers.substr(space + 1), r.period) || r.period < 1 ||
                r.period > r.first_repeat || r.first_repeat >= end)
                return fault("damaged: not a repeat within the share");
            shard.repeat = r;
            continue;
        }
        if (line.substr(0, 4) == "end ") {
            const std::string expected =
                std::to_string(shard.accepted.size()) + " " + hex16(in.check_before);
            if (line.substr(4) != expected) return fault("damaged: the closing check differs");
            // Checked only now: a cut or edited file says so first.
            for (std::size_t i = 0; i < shard.accepted.size(); ++i)
                if (const std::string why = record_fault(shard.accepted[i], h); !why.empty()) {
                    error = "line " + std::to_string(in.line - shard.accepted.size() + i) +
                            ": damaged: candidate " + std::to_string(shard.accepted[i].index) +
                            ": " + why;
                    return false;
                }
            return true;
        }
        const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        AcceptedCandidate c;
        if (tab1 == line.npos || tab2 == line.npos || !number_of(line.substr(0, tab1), c.index))
            return fault("damaged: not an accepted candidate");
        if (shard.repeat) return fault("damaged: a record after the repeat line");
        if (c.index < first || c.index >= end ||
            (!shard.accepted.empty() && c.index <= shard.accepted.back().index))
            return fault("damaged: candidate " + std::to_string(c.index) + " out of order");
        c.board_text = line.substr(tab1 + 1, tab2 - tab1 - 1);
        c.key_moves = line.substr(tab2 + 1);
        shard.accepted.push_back(std::move(c));
    }
}

}  // namespace

std::pair<long long, long long> shard_range(int k, int n, long long max_tested) {
    auto boundary = [&](int i) {
        return static_cast<long long>(static_cast<Int128>(max_tested) * i / n);
    };
    return {boundary(k - 1), boundary(k)};
}

bool parse_shard(const std::string& text, int& k, int& n, std::string& error) {
    if (!shard_number_of(text, k, n) || n > 100000) {
        error = "--shard must be K/N with 1 <= K <= N <= 100000, not \"" + text + "\"";
        return false;
    }
    return true;
}

std::string write_shard(const Shard& shard) {
    const ShardHeader& h = shard.header;
    const auto [first, end] = shard_range(h.k, h.n, h.max_tested);
    std::string text = "vornisk shard " + std::to_string(h.k) + "/" + std::to_string(h.n) +
                       "\nseed " + std::to_string(h.seed) +
                       (h.generator == RandomGenerator::philox ? "\ngenerator philox" : "") +
                       "\nmax-tested " + std::to_string(h.max_tested) + "\ndepth " +
                       std::to_string(h.depth) + "\nsettings " + h.settings + "\ncandidates " +
                       std::to_string(first) + " " + std::to_string(end) + "\n";
    for (const AcceptedCandidate& c : shard.accepted)
        text += std::to_string(c.index) + "\t" + c.board_text + "\t" + c.key_moves + "\n";
    if (shard.repeat)
        text += "repeat " + std::to_string(shard.repeat->first_repeat) + " " +
                std::to_string(shard.repeat->period) + "\n";
    text += "end " + std::to_string(shard.accepted.size()) + " " +
            hex16(fnv1a_on(fnv1a_start, text)) + "\n";
    return text;
}

bool read_shards(const ShardLineSource& source, std::vector<Shard>& shards, std::string& error) {
    ShardLines in{source, {}};
    if (in.done()) {
        error = "no shard";
        return false;
    }
    while (!in.done()) {
        Shard shard;
        if (!read_one(in, shard, error)) return false;
        shards.push_back(std::move(shard));
    }
    return true;
}

bool read_shards(std::string_view text, std::vector<Shard>& shards, std::string& error) {
    std::size_t at = 0;
    return read_shards(
        [&](std::string& line) {
            if (at >= text.size()) return false;
            const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
            line.assign(text.substr(at, end - at));
            at = end + 1;
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++at;
            return true;
        },
        shards, error);
}

bool merge_shards(std::vector<Shard> shards, ShardHeader& run,
                  std::vector<AcceptedCandidate>& accepted, std::optional<SequenceRepeat>& repeat,
                  std::string& error) {
    repeat.reset();
    if (shards.empty()) {
        error = "no shard";
        return false;
    }
    std::sort(shards.begin(), shards.end(),
              [](const Shard& a, const Shard& b) { return a.header.k < b.header.k; });
    run = shards[0].header;
    auto name = [](const ShardHeader& h) {
        return "shard " + std::to_string(h.k) + "/" + std::to_string(h.n);
    };
    for (std::size_t i = 0; i < shards.size(); ++i) {
        const ShardHeader& h = shards[i].header;
        if (h.n != run.n) {
            error =
                name(h) + " and " + name(run) + " split the run differently: their shares overlap";
            return false;
        }
        if (h.generator != run.generator) {
            auto generator = [](const ShardHeader& g) {
                return g.generator == RandomGenerator::philox ? "philox" : "lcg";
            };
            error = name(h) + " was drawn by the " + generator(h) + " generator, " + name(run) +
                    " by the " + generator(run) + " one";
            return false;
        }
        if (!h.same_run(run)) {
            error = name(h) + " belongs to another run than " + name(run) +
                    " (seed, --max-tested, depth or settings differ)";
            return false;
        }
        if (i > 0 && h.k == shards[i - 1].header.k) {
            error = name(h) + " is given twice";
            return false;
        }
        if (const std::optional<SequenceRepeat>& r = shards[i].repeat; r) {
            if (repeat &&
                (repeat->first_repeat != r->first_repeat || repeat->period != r->period)) {
                error = name(h) + " tells another repeat of the sequence than the shards before it";
                return false;
            }
            repeat = r;
        }
    }
    for (int k = 1, i = 0; k <= run.n; ++k) {
        if (i < static_cast<int>(shards.size()) && shards[i].header.k == k) {
            ++i;
            continue;
        }
        error = "shard " + std::to_string(k) + "/" + std::to_string(run.n) + " is missing";
        return false;
    }
    for (Shard& shard : shards)
        for (AcceptedCandidate& c : shard.accepted) accepted.push_back(std::move(c));
    return true;
}
