#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/position.h"
#include "notation/fen.h"
#include "tests/support/board.h"

// One row of a table of move texts: a position, a move of it by its squares (e2e4, e7e8q)
// and the text a writer must give for it.
struct MoveTextRow {
    const char* name;
    const char* fen;
    const char* move;
    const char* text;
};

// Runs check on every row with the row's position and move, and expects the position as it
// was afterwards, which every writer promises.
template <std::size_t rows>
void run_move_text_table(
    const MoveTextRow (&table)[rows],
    const std::function<void(const MoveTextRow& row, Position& position, Move move)>& check) {
    for (const MoveTextRow& row : table) {
        SCOPED_TRACE(row.name);
        Position position;
        std::string error;
        ASSERT_TRUE(read_fen(row.fen, position, error)) << error;
        const Move move = move_by_name(position, row.move);
        ASSERT_NE(move, no_move) << row.move << " is not generated";
        const Position before = position;
        check(row, position, move);
        EXPECT_TRUE(position == before);
    }
}
