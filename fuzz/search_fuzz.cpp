// libFuzzer target for the searches. The bytes describe a small position (below); for it:
// - every search leaves the position as it found it;
// - the composers' solver agrees with a plain walk of the legal-move tree (shortest mate and
//   every key move) up to mate in 2, where that walk is quick;
// - whenever the generator's search accepts (mate in exactly N under its filters), the
//   solver finds dm N with the same key moves.
//
// Input: byte 0 picks N (1 + b % 3), the side to move (bit 2) and the three filters (bits 3,
// 4, 5); bytes 1 and 2 the squares of the white and the black king (b % 64); then pairs of a
// man (1 + b % 5: pawn, rook, knight, bishop, queen, Black's when bit 7 is set) and its square.
// At most four men are placed (two for N = 3); men on taken squares and pawns on rank 1 or 8
// are left out. Positions the board-text reader refuses (kings side by side, the side not to
// move in check) are skipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "notation/fen.h"
#include "notation/system_notation.h"
#include "problem/analysis.h"
#include "problem/directmate.h"
#include "problem/exact_mate.h"
#include "tests/support/board.h"
#include "tests/support/brute_force.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& fen, int n,
                        const std::string& detail) {
    std::fprintf(stderr, "%s: %s, mate in %d: %s\n", what, fen.c_str(), n, detail.c_str());
    __builtin_trap();
}

// The placement field of a board of piece codes.
std::string placement(const int (&board)[64]) {
    constexpr char letters[] = "kqbnrp.PRNBQK";  // code + 6
    std::string text;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = board[8 * row + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) text += static_cast<char>('0' + empty);
            empty = 0;
            text += letters[code + 6];
        }
        if (empty > 0) text += static_cast<char>('0' + empty);
        if (row < 7) text += '/';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int n = 1 + data[0] % 3;
    const bool black_moves = (data[0] >> 2) & 1;
    KeyMoveFilters filters;
    filters.no_check_first = (data[0] >> 3) & 1;
    filters.no_capture_first = (data[0] >> 4) & 1;
    filters.one_solution_only = (data[0] >> 5) & 1;
    int board[64] = {};
    const int white_king = data[1] % 64, black_king = data[2] % 64;
    if (white_king == black_king) return 0;
    board[white_king] = 6;
    board[black_king] = -6;
    const int most_men = n == 3 ? 2 : 4;
    int men = 0;
    for (std::size_t i = 3; i + 1 < size && men < most_men; i += 2) {
        const int kind = 1 + data[i] % 5;
        const int code = data[i] & 0x80 ? -kind : kind;
        const int square = data[i + 1] % 64;
        if (board[square] != 0 || (kind == 1 && (square < 8 || square >= 56))) continue;
        board[square] = code;
        ++men;
    }
    const std::string fen = placement(board) + (black_moves ? " b - -" : " w - -");
    Position position;
    std::string error;
    if (!read_fen(fen, position, error)) return 0;
    const Position original = position;
    auto unchanged = [&](const char* search) {
        if (const std::string why = position_difference(original, position); !why.empty())
            fault(search, fen, n, "changed the position: " + why);
    };

    const DirectmateResult solved = solve_directmate(position, n);
    unchanged("solve_directmate");
    if (n <= 2) {
        int shortest = 0;
        for (int moves = 1; moves <= n && shortest == 0; ++moves)
            if (brute_force::forces_mate_within(position, moves)) shortest = moves;
        const std::vector<Move> keys = brute_force::keys_within(position, n);
        unchanged("the plain walk");
        if (solved.shortest != shortest)
            fault("solver and plain walk differ", fen, n,
                  "dm " + std::to_string(solved.shortest) + " against " + std::to_string(shortest));
        if (solved.keys != keys)
            fault("solver and plain walk differ", fen, n,
                  moves_text(position, solved.keys, write_system_move) + " against " +
                      moves_text(position, keys, write_system_move));
    }

    SearchContext context;
    context.filters = filters;
    const int plies = 2 * n - 1;
    const MateSearchResult result = test_exact_mate(position, plies, context);
    unchanged("test_exact_mate");
    if (result.verdict == MateVerdict::exact) {
        if (solved.shortest != n)
            fault("accepted without the solver's dm N", fen, n,
                  "dm " + std::to_string(solved.shortest));
        if (context.solution_text != moves_text(position, solved.keys, write_system_move))
            fault("accepted with other keys than the solver's", fen, n,
                  context.solution_text + " against " +
                      moves_text(position, solved.keys, write_system_move));
    }
    return 0;
}
