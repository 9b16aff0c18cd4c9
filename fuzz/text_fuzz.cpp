// libFuzzer target for the text this system quotes, draws and writes for Popeye. Byte 0 picks
// the mode. Even: the rest is text as a message quotes it or a title gives it; its escaped
// form is one line of UTF-8 with no control character, a one-line text is shown unchanged and
// is UTF-8. Odd: the rest is a position's text, a newline and a remark (key moves, themes);
// every line of the Popeye problem written from them is within the line limit that Popeye
// reads, and the remark's lines hold all of its words, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/target_setup.h"
#include "notation/fen.h"
#include "notation/popeye.h"
#include "notation/utf8.h"

namespace {

void check_text(std::string_view text) {
    const std::string shown = escape_for_message(text);
    if (!is_utf8(shown)) fault("an escaped text is no UTF-8", text, shown);
    char32_t code = 0;
    for (std::size_t at = 0, length = 0; at < shown.size(); at += length) {
        length = utf8_sequence(shown, at, code);
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
            fault("an escaped text holds a control character", text, shown);
    }
    if (is_one_line_text(text)) {
        if (!is_utf8(text)) fault("a one-line text is no UTF-8", text, "");
        if (shown != text) fault("a one-line text is shown changed", text, shown);
    }
}

std::string without_blanks(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

void check_popeye(std::string_view input) {
    const std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return;
    Position p;
    std::string error;
    if (!read_fen(input.substr(0, newline), p, error, true)) return;
    // A remark is one line: its own line ends are not what is tried.
    std::string remark;
    for (const char c : input.substr(newline + 1))
        if (c != '\n' && c != '\r') remark += c;
    const std::string problem = write_popeye_problem(p, 2, true, "Mate in 2 Test 1", remark);
    for (std::size_t begin = 0; begin < problem.size();) {
        const std::size_t end = problem.find('\n', begin);
        if (end == std::string::npos) fault("a Popeye problem ends inside a line", input, problem);
        if (end - begin > popeye_line_limit) fault("a Popeye line is too long", input, problem);
        begin = end + 1;
    }
    const std::string lines = popeye_remark(remark);
    std::string words;
    for (std::size_t begin = 0; begin < lines.size();) {
        const std::size_t end = lines.find('\n', begin);
        const std::string_view line = std::string_view(lines).substr(begin, end - begin);
        if (line.substr(0, 7) != "Remark " || line.size() > popeye_line_limit)
            fault("a remark line is no Remark within the limit", input, lines);
        words += line.substr(7);
        begin = end + 1;
    }
    if (without_blanks(words) != without_blanks(remark))
        fault("a remark's lines lose or change its words", input, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        check_text(rest);
    else
        check_popeye(rest);
    return 0;
}
