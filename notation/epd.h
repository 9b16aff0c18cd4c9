#pragma once

#include <string>
#include <vector>

#include "notation/fen.h"
#include "notation/problem.h"
#include "notation/text_file.h"

// One EPD record: "<board text> bm <key moves>; id \"Mate in N Test i\";\n".
std::string epd_record(const Problem& problem, int depth, int number);

// Writes one record per problem (numbered from 1, all with depth) to path with save_text_file
// (notation/text_file.h), with its results and messages.
bool save_epd_file(const std::string& path, const std::vector<Problem>& problems, int depth,
                   std::string& error);

// What a line read as input says of its problem's source, to be written back beside what is
// worked out of it: every operation but bm, dm, c1, c2 and c3 (claims about the solution and
// its analysis, which a solver replaces with its own) and but an id of the form "Mate in N" or
// "Mate in N ..." (a depth and number given by this system, which a solver renumbers), in
// input order.
std::vector<EpdOperation> source_operations(const std::vector<EpdOperation>& operations);

// The first operation of operations with opcode, or nullptr.
const EpdOperation* find_operation(const std::vector<EpdOperation>& operations,
                                   const std::string& opcode);
