#include "problem/epd_claims.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/depths.h"
#include "problem/directmate.h"

namespace {

// Deeper mates than this are not worked out to check a claim.
constexpr int deepest_checked = deepest_depth;

std::string without_mark(std::string text) {
    while (!text.empty() && (text.back() == '+' || text.back() == '#')) text.pop_back();
    return text;
}

// The legal move that text names in either notation, a check mark given or not; no_move when
// none does.
Move move_named(Position& position, const std::string& text) {
    const std::string name = without_mark(text);
    for (const Move m : MoveList(position))
        if (without_mark(write_system_move(m, position)) == name ||
            without_mark(write_standard_san(m, position)) == name)
            return m;
    return no_move;
}

// "Mate in N ..." of an id, or 0.
int depth_in_id(const std::string& id) {
    const std::string prefix = "Mate in ";
    if (id.compare(0, prefix.size(), prefix) != 0 || id.size() <= prefix.size()) return 0;
    const char digit = id[prefix.size()];
    const bool ends = id.size() == prefix.size() + 1 || id[prefix.size() + 1] == ' ';
    return digit >= '0' + shallowest_depth && digit <= '0' + deepest_depth && ends ? digit - '0'
                                                                                   : 0;
}

// A single digit in an id or a dm names the depth.
static_assert(deepest_depth <= 9);

}  // namespace

std::string false_epd_claim(Position& position, const std::string* dm, const std::string* bm,
                            int depth) {
    // dm N mostly stands beside an id of mate in N: the dm and bm checks then share one solve.
    std::optional<DirectmateResult> at_depth;
    if (dm) {
        const std::string& text = *dm;
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos ||
            text == "0" || text[0] == '0')
            return "dm \"" + text + "\" is no number of moves";
        const int claimed = std::stoi(text);
        const int searched = std::min(claimed, deepest_checked);
        if (searched == depth) at_depth = solve_directmate(position, depth);
        const int shortest =
            searched == depth ? at_depth->shortest : solve_directmate(position, searched).shortest;
        if (claimed <= deepest_checked ? shortest != claimed : shortest != 0)
            return "dm " + text + " is false: " +
                   (shortest == 0 ? "there is no forced mate within " + std::to_string(searched)
                                  : "the shortest forced mate is in " + std::to_string(shortest));
    }
    if (bm) {
        std::vector<Move> named;
        std::istringstream words(*bm);
        for (std::string word; words >> word;) {
            const Move move = move_named(position, word);
            if (move == no_move) return "bm names \"" + word + "\", no move of this position";
            named.push_back(move);
        }
        if (!at_depth) at_depth = solve_directmate(position, depth);
        std::vector<Move> keys = at_depth->keys;
        const std::string truth = keys.empty() ? "no move forces mate in " + std::to_string(depth)
                                               : "the moves that force mate in " +
                                                     std::to_string(depth) + " are " +
                                                     moves_text(position, keys, write_standard_san);
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        std::sort(keys.begin(), keys.end());
        if (named != keys) return "bm \"" + *bm + "\" is false: " + truth;
    }
    return {};
}

bool read_stated_problem(const std::string& line, StatedProblem& problem, std::string& error,
                         int depth) {
    StatedProblem read;
    std::vector<EpdOperation> operations;
    if (!read_epd(line, read.start, operations, error)) return false;
    const EpdOperation* dm = nullptr;
    const EpdOperation* bm = nullptr;
    int id_depth = 0;
    for (const EpdOperation& op : operations) {
        if (op.opcode == "dm" && op.operands.size() == 1 &&
            op.operands[0] >= '0' + shallowest_depth && op.operands[0] <= '0' + deepest_depth)
            read.depth = op.operands[0] - '0';
        else if (op.opcode == "id" && read.depth == 0)
            read.depth = depth_in_id(op.operands);
        else if (op.opcode == "c1")
            read.themes = op.operands;
        if (op.opcode == "dm") dm = &op;
        if (op.opcode == "bm") bm = &op;
        if (op.opcode == "id") id_depth = depth_in_id(op.operands);
    }
    if (depth != 0) read.depth = depth;
    const char* side = read.start.side_to_move == white ? "White" : "Black";
    if (read.depth == 0) {
        read.depth = solve_directmate(read.start, deepest_depth).shortest;
        if (read.depth == 0) {
            error = std::string(side) + " has no forced mate in " + std::to_string(deepest_depth) +
                    " moves or fewer";
            return false;
        }
    } else if (!mates_within(read.start, read.depth)) {
        error = std::string(side) + " has no forced mate in " + std::to_string(read.depth);
        return false;
    }
    // A caption or a solution taken from a false dm or bm would mislead; the keys of bm are
    // those within the id's depth, which solve writes beside a shorter dm.
    error = false_epd_claim(read.start, dm ? &dm->operands : nullptr, bm ? &bm->operands : nullptr,
                            id_depth != 0 ? id_depth : read.depth);
    if (!error.empty()) return false;
    read.operations = std::move(operations);
    problem = std::move(read);
    return true;
}
