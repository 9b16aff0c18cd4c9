#pragma once

#include <string>
#include <string_view>

#include "generate/settings.h"
#include "problem/legality.h"

// A material signature: K and White's extra pieces, 'v', K and Black's, with the letters
// Q R N B P in any order (KQvK, KRRPvKBN). At most 2 queens, rooks, knights and bishops and
// 8 pawns a side. Fills counts, entry p + 6 for piece code p; false with error set to a
// message that quotes the text and says what is wrong with it.
bool parse_material(const std::string& text, PieceCounts& counts, std::string& error);

// The counts of a signature known to be good, such as material("KQRvKN"); throws
// std::invalid_argument with parse_material's message otherwise.
PieceCounts material(std::string_view signature);

// The first of the tests on the men alone (2 and 3: pawns and men of each side, promotions
// for the men beyond the starting set) that every placement of counts fails, bishops put on
// both square colours where they can be; fault none when some placement passes them. Pawns
// are never placed on rank 1 or 8, so test 1 cannot fail.
LegalityVerdict material_legality(const PieceCounts& counts);
