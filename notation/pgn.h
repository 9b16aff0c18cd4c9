#pragma once

#include <string>
#include <vector>

#include "core/position.h"
#include "notation/fen.h"

// A PGN tag pair, its value as it stands between the quotes (backslash and quote escaped).
struct PgnTag {
    std::string name;
    std::string value;

    friend bool operator==(const PgnTag&, const PgnTag&) = default;
};

// The tags that carry a problem's source into its game, from the EPD operations kept of its
// input line (see source_operations in notation/epd.h): White for the author (problemists name
// the composer there), Event for the source, else the id, Annotator for an annotator
// operation. Empty when the line names none of them.
std::vector<PgnTag> source_tags(const std::vector<EpdOperation>& operations);

// The game of write_pgn_tree (below) for plain lines of moves: lines[0] is the main line, every
// further line a variation of its first move; each line a non-empty sequence of legal moves from
// start.
std::string write_pgn_game(const Position& start, int depth, int number,
                           const std::vector<std::vector<Move>>& lines,
                           const std::string& themes = "", const std::vector<PgnTag>& source = {});

// One move of a game's tree and what follows it: next[0] continues the line, next[1] and on are
// the alternatives to next[0], each written as a variation after it.
struct PgnMove {
    Move move = no_move;
    int nag = 0;          // a numeric annotation glyph ($1 "!", $2 "?"); 0 for none
    std::string comment;  // written in braces after the move; no braces inside
    std::vector<PgnMove> next;
};

// One problem as a PGN game that chess programs open: the Seven Tag Roster (Event
// "Mate in <depth>", Round <number>, the rest "?", Result "*"), SetUp "1" and FEN "<board
// fields> 0 1", Themes "<themes>" when themes are given, then the tree in standard SAN: first[0]
// is the main line's first move, first[1] and on its alternatives. A Black move carries its
// number at the start of a variation and after a variation or comment. Every move must be legal
// where it stands; no moves give a game without moves. Move text lines stay within 79
// characters. Ends with a blank line, so games can be concatenated into one file. A source tag
// takes the place of the roster tag of its name and follows the FEN (and Themes) tag otherwise.
// A comment (no braces inside) goes before the first move.
std::string write_pgn_tree(const Position& start, int depth, int number,
                           const std::vector<PgnMove>& first, const std::string& themes = "",
                           const std::vector<PgnTag>& source = {}, const std::string& comment = "");

// Writes the games one after another to path with save_text_file (notation/text_file.h): the same
// replace-by-rename, results and messages as the EPD save.
bool save_pgn_file(const std::string& path, const std::vector<std::string>& games,
                   std::string& error);
