#pragma once

// Whether the tests run on an optimised build: the slowest cases (deep perft, mates in 5) are
// left to it, as a debug or sanitizer build would take minutes over them.
#ifdef NDEBUG
inline constexpr bool optimised_build = true;
#else
inline constexpr bool optimised_build = false;
#endif
