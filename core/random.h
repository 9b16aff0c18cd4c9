#pragma once

#include <cstdint>

// The classic generator: a 32-bit linear congruential generator whose draws run 0 to 32767.
// It keeps no state: each caller owns one and passes it, seeded where its run starts (the
// dialog's at its first run, the command line's from --seed or the clock, a test's from a
// fixed number), so that several threads can each replay their part of one sequence.
inline int next_random(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}
