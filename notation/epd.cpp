#include "notation/epd.h"

#include <cstdio>
#include <string_view>

std::string epd_record(const Problem& problem, int depth, int number) {
    const std::string& board_text = problem.board_text;
    const std::string& key_moves = problem.key_moves;
    constexpr const char* format = "%s bm %s; id \"Mate in %d Test %d\";\n";
    const int size =
        std::snprintf(nullptr, 0, format, board_text.c_str(), key_moves.c_str(), depth, number);
    std::string record(static_cast<std::size_t>(size), '\0');
    std::snprintf(record.data(), record.size() + 1, format, board_text.c_str(), key_moves.c_str(),
                  depth, number);
    return record;
}

bool save_epd_file(const std::string& path, const std::vector<Problem>& problems, int depth,
                   std::string& error) {
    std::string text;
    for (std::size_t i = 0; i < problems.size(); ++i)
        text += epd_record(problems[i], depth, static_cast<int>(i) + 1);
    return save_text_file(path, text, error);
}

namespace {

// "Mate in 2" or "Mate in 2 Test 7": the system's own name for a problem.
bool numbered_by_system(std::string_view id) {
    constexpr std::string_view prefix = "Mate in ";
    if (!id.starts_with(prefix)) return false;
    std::size_t i = prefix.size();
    while (i < id.size() && id[i] >= '0' && id[i] <= '9') ++i;
    return i > prefix.size() && (i == id.size() || id[i] == ' ');
}

}  // namespace

std::vector<EpdOperation> source_operations(const std::vector<EpdOperation>& operations) {
    std::vector<EpdOperation> kept;
    for (const EpdOperation& op : operations) {
        const std::string& c = op.opcode;
        if (c == "bm" || c == "dm" || c == "c1" || c == "c2" || c == "c3") continue;
        if (c == "id" && numbered_by_system(op.operands)) continue;
        kept.push_back(op);
    }
    return kept;
}

const EpdOperation* find_operation(const std::vector<EpdOperation>& operations,
                                   const std::string& opcode) {
    for (const EpdOperation& op : operations)
        if (op.opcode == opcode) return &op;
    return nullptr;
}
