#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Reads text lines from a file descriptor through a buffer of fixed size, so that memory stays
// the same whatever the input. A line ends with LF, CR LF or a lone CR; the last line may have
// no end. A UTF-8 byte-order mark at the start of the input, which some editors write, is
// skipped; one anywhere else is left in its line.
struct LineReader {
    int fd = 0;
    std::size_t max_length = 0;  // longest line read; a longer one is not read on
    std::vector<char> buffer = std::vector<char>(65536);
    std::size_t begin = 0, end = 0;  // the bytes of buffer not yet taken
    bool after_cr = false;           // the last line ended with CR: a LF next belongs to it
    bool at_end = false;
    int error_number = 0;  // errno of a failed read
    bool started = false;  // a line has been read: a byte-order mark is skipped before the first
};

// The longest input line a command reads; a longer one is refused. EPD operations may make a
// line long, the position fields themselves are limited by read_fen.
inline constexpr std::size_t max_input_line_length = 65536;

enum class LineResult { line, end, too_long, failed };

// The next line of reader, without its end, into line. too_long when it exceeds
// reader.max_length, failed (with reader.error_number) when reading fails; the reader is of
// no further use after either.
LineResult read_line(LineReader& reader, std::string& line);

// Why reading name stopped at its line number, after read_line gave too_long or failed.
std::string line_fault(LineResult result, const LineReader& reader, long long number,
                       const std::string& name);

// Every line of fd that is not blank, read max_input_line_length at most, handed to each with
// where it stands ("line 3 of standard input"), until each returns false having set error.
// False with error set also for a line too long and for a failed read.
bool for_each_input_line(int fd, const std::string& name,
                         const std::function<bool(const std::string& line, const std::string& where,
                                                  std::string& error)>& each,
                         std::string& error);
