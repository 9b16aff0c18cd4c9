#pragma once

#include <QVBoxLayout>

#include "core/position.h"
#include "ui/diagram.h"

// The diagram window's play, for diagram.cpp: the controls above the solution texts and what
// they do.

// Adds the caption, the moves played, the status sentence, the buttons and the setting to
// layout, above the solution texts, and wires the board to the play.
void add_play_controls(DiagramWindow& d, QVBoxLayout* layout);

// A new problem to solve from start, the side to move mating in depth; with no mate in depth the
// board is only looked at and the status says so.
void start_play(DiagramWindow& d, const Position& start, int depth, bool has_mate);

// No problem to play: the board is only looked at, the status says why.
void stop_play(DiagramWindow& d, const QString& why);
