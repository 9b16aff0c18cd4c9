#include "cli/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Refills the buffer once it is used up; false at the end of the input or on an error.
bool fill(LineReader& r) {
    if (r.begin < r.end) return true;
    if (r.at_end) return false;
    for (;;) {
        const ssize_t n = ::read(r.fd, r.buffer.data(), r.buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) r.error_number = errno;
        if (n <= 0) {
            r.at_end = true;
            return false;
        }
        r.begin = 0;
        r.end = static_cast<std::size_t>(n);
        return true;
    }
}

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

LineResult read_line_as_is(LineReader& r, std::string& line);

}  // namespace

LineResult read_line(LineReader& r, std::string& line) {
    const LineResult result = read_line_as_is(r, line);
    if (!r.started && result == LineResult::line && line.rfind(byte_order_mark, 0) == 0)
        line.erase(0, byte_order_mark.size());
    r.started = true;
    return result;
}

namespace {

LineResult read_line_as_is(LineReader& r, std::string& line) {
    line.clear();
    bool any = false;  // a line is there, even an empty one
    while (fill(r)) {
        const char* data = r.buffer.data();
        if (r.after_cr) {
            r.after_cr = false;
            if (data[r.begin] == '\n') {
                ++r.begin;
                continue;
            }
        }
        any = true;
        std::size_t i = r.begin;
        while (i < r.end && data[i] != '\n' && data[i] != '\r') ++i;
        if (line.size() + (i - r.begin) > r.max_length) return LineResult::too_long;
        line.append(data + r.begin, i - r.begin);
        if (i < r.end) {
            r.after_cr = data[i] == '\r';
            r.begin = i + 1;
            return LineResult::line;
        }
        r.begin = i;
    }
    if (r.error_number != 0) return LineResult::failed;
    return any ? LineResult::line : LineResult::end;
}

}  // namespace

std::string line_fault(LineResult result, const LineReader& reader, long long number,
                       const std::string& name) {
    if (result == LineResult::too_long)
        return "line " + std::to_string(number) + " of " + name + " is too long (more than " +
               std::to_string(max_input_line_length) + " characters)";
    return "cannot read " + name + ": " + std::strerror(reader.error_number);
}

bool for_each_input_line(int fd, const std::string& name,
                         const std::function<bool(const std::string& line, const std::string& where,
                                                  std::string& error)>& each,
                         std::string& error) {
    LineReader reader;
    reader.fd = fd;
    reader.max_length = max_input_line_length;
    std::string line;
    for (long long number = 1;; ++number) {
        const LineResult read = read_line(reader, line);
        if (read == LineResult::end) return true;
        if (read != LineResult::line) {
            error = line_fault(read, reader, number, name);
            return false;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!each(line, "line " + std::to_string(number) + " of " + name, error)) return false;
    }
}
