// Writes the core's tables into a C++ source file, run once when the program is built, so
// that every program starts with them in its read-only data.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/tables.h"

namespace {

// A table of count values, in rows of row values each when it has two dimensions.
template <class T>
void write_table(std::FILE* out, const char* type, const char* name, const std::string& shape,
                 const T* values, int count, int row = 0) {
    std::fprintf(out, "\n%s %s%s = {", type, name, shape.c_str());
    for (int i = 0; i < count; ++i) {
        if (row && i % row == 0) std::fputs(i ? "\n    },\n    {" : "\n    {", out);
        if (i % 4 == 0) std::fputs("\n       ", out);
        std::fprintf(out, " 0x%" PRIx64 "u,", static_cast<std::uint64_t>(values[i]));
    }
    std::fputs(row ? "\n    },\n};\n" : "\n};\n", out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_tables OUTPUT.cpp\n", stderr);
        return 2;
    }
    init_tables();
    const std::string path = argv[1], partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) {
        std::perror(partial.c_str());
        return 1;
    }
    std::fputs(
        "// Written by core/make_tables when the program is built; do not edit.\n"
        "// NOLINTBEGIN\n#include \"core/tables.h\"\n",
        out);
#define VORNISK_SQUARES(name) write_table(out, "Bitboard", #name, "[64]", name, 64)
#define VORNISK_INDICES(name) write_table(out, "std::uint32_t", #name, "[64]", name, 64)
#define VORNISK_LINES(name) \
    write_table(out, "Bitboard", #name, "[64][256]", &name[0][0], 64 * 256, 256)
    VORNISK_SQUARES(square_bit);
    VORNISK_SQUARES(square_clear);
    write_table(out, "Bitboard", "rank_mask", "[8]", rank_mask, 8);
    write_table(out, "Bitboard", "file_mask", "[8]", file_mask, 8);
    VORNISK_SQUARES(king_attacks);
    VORNISK_SQUARES(knight_attacks);
    VORNISK_SQUARES(white_pawn_attackers);
    VORNISK_SQUARES(black_pawn_attackers);
    VORNISK_LINES(rank_attacks);
    VORNISK_LINES(file_attacks);
    VORNISK_LINES(a1h8_attacks);
    VORNISK_LINES(a8h1_attacks);
    VORNISK_INDICES(a1h8_length_mask);
    VORNISK_INDICES(a8h1_length_mask);
    VORNISK_SQUARES(a1h8_line);
    VORNISK_SQUARES(a8h1_line);
    VORNISK_SQUARES(rook_rays);
    VORNISK_SQUARES(bishop_rays);
    VORNISK_SQUARES(queen_rays);
    write_table(out, "Bitboard", "between", "[64][64]", &between[0][0], 64 * 64, 64);
    VORNISK_INDICES(a1h8_index);
    VORNISK_INDICES(a8h1_index);
    VORNISK_SQUARES(r90_set);
    VORNISK_SQUARES(r90_clear);
    VORNISK_SQUARES(a1h8_set);
    VORNISK_SQUARES(a1h8_clear);
    VORNISK_SQUARES(a8h1_set);
    VORNISK_SQUARES(a8h1_clear);
    std::fputs("// NOLINTEND\n", out);
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
