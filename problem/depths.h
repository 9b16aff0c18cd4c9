#pragma once

// The depths N of "White to move, mate in exactly N" that the system generates, solves and
// reads: every bound on a depth is taken from here.
constexpr int shallowest_depth = 1;
constexpr int deepest_depth = 5;
