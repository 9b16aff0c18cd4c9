#pragma once

#include <string>

// One accepted problem as the run driver hands it to the list, the EPD and PGN writers and
// the diagram: its board text and its key moves together, so they cannot come apart. What
// is worked out about a problem later (its analysis) belongs here too.
struct Problem {
    std::string board_text;  // FEN fields without the move counters
    std::string key_moves;   // the search's key moves in the system's notation, blank-separated

    friend bool operator==(const Problem&, const Problem&) = default;
};
