#include "notation/utf8.h"

#include <cstdio>

std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        extra = 1, code = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2, code = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at <= extra) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return extra + 1;
}

bool is_utf8(std::string_view text) {
    char32_t code = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = utf8_sequence(text, at, code)) == 0) return false;
    return true;
}

bool breaks_a_line(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

bool is_one_line_text(std::string_view text) {
    char32_t code = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = utf8_sequence(text, at, code)) == 0 || breaks_a_line(code)) return false;
    return true;
}

std::string escape_for_message(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t code = 0;
    auto escape = [&out](unsigned char byte) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        out += hex;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_sequence(text, at, code);
        if (length == 0) {
            escape(static_cast<unsigned char>(text[at++]));
            continue;
        }
        if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
            for (std::size_t k = 0; k < length; ++k)
                escape(static_cast<unsigned char>(text[at + k]));
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}
