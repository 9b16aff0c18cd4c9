#include "generate/material.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/types.h"

namespace {

constexpr const char* piece_letters = "QRNBP";
constexpr PieceCode letter_kinds[] = {queen, rook, knight, bishop, pawn};
constexpr const char* kind_names[] = {"", "pawns", "rooks", "knights", "bishops", "queens"};

bool parse_side(const std::string& text, const std::string& side_text, int sign,
                PieceCounts& counts, std::string& error) {
    const char* side = sign > 0 ? "White" : "Black";
    if (side_text.empty() || side_text[0] != 'K') {
        error = "material \"" + text + "\": " + side + "'s pieces must start with its king K";
        return false;
    }
    for (std::size_t i = 1; i < side_text.size(); ++i) {
        const char c = side_text[i];
        const char* found = c != 0 ? std::strchr(piece_letters, c) : nullptr;
        if (found == nullptr) {
            error = "material \"" + text + "\": '" + std::string(1, c) + "' is no piece letter (" +
                    side + " may add Q R N B P)";
            return false;
        }
        const PieceCode kind = letter_kinds[found - piece_letters];
        int& count = counts[sign * kind + 6];
        ++count;
        const int limit = piece_count_limit(kind);
        if (count > limit) {
            error = "material \"" + text + "\": " + side + " has more than " +
                    std::to_string(limit) + " " + kind_names[kind];
            return false;
        }
    }
    return true;
}

}  // namespace

bool parse_material(const std::string& text, PieceCounts& counts, std::string& error) {
    const std::size_t v = text.find('v');
    if (v == std::string::npos || text.find('v', v + 1) != std::string::npos) {
        error = "material \"" + text +
                "\" must be White's pieces, 'v', Black's pieces (for example KQvK)";
        return false;
    }
    counts = {};
    counts[king + 6] = 1;
    counts[-king + 6] = 1;
    return parse_side(text, text.substr(0, v), 1, counts, error) &&
           parse_side(text, text.substr(v + 1), -1, counts, error);
}

PieceCounts material(std::string_view signature) {
    PieceCounts counts;
    std::string error;
    if (!parse_material(std::string(signature), counts, error)) throw std::invalid_argument(error);
    return counts;
}

LegalityVerdict material_legality(const PieceCounts& counts) {
    auto of = [&counts](Side side, int kind) {
        return counts[(side == white ? 1 : -1) * kind + 6];
    };
    for (Side side : {white, black}) {
        int men = 1;
        for (int kind = pawn; kind <= queen; ++kind) men += of(side, kind);
        if (of(side, pawn) > 8) return {LegalityFault::too_many_pawns, side, of(side, pawn)};
        if (men > 16) return {LegalityFault::too_many_men, side, men};
    }
    for (Side side : {white, black}) {
        // Bishops split between the square colours need the fewest promotions.
        auto beyond = [&](int kind, int start) { return std::max(0, of(side, kind) - start); };
        const int needed =
            beyond(queen, 1) + beyond(rook, 2) + beyond(knight, 2) + beyond(bishop, 2);
        const int missing = 8 - of(side, pawn);
        if (needed > missing) return {LegalityFault::promotions, side, needed, missing};
    }
    return {};
}
