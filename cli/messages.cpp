#include "cli/messages.h"

#include <cstdio>

#include "notation/utf8.h"

std::string escape_control_bytes(std::string_view text) {
    return escape_for_message(text);
}

std::string quoted(const std::string& text) {
    constexpr std::size_t limit = 60;
    // Cut between characters, not inside one. Appended piece by piece: GCC 12 warns wrongly
    // (-Wrestrict) about "\"" + std::string.
    std::size_t cut = text.size();
    if (cut > limit) {
        cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    }
    std::string out = "\"";
    out.append(text, 0, cut);
    if (cut < text.size()) out += "...";
    out += '"';
    return out;
}

int report_error(std::string_view message) {
    const std::string line = "vornisk-cli: " + escape_control_bytes(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 2;
}
