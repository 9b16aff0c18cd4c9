#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as text this system reads and shows: a title to draw, an input to quote in a message.

// The length of the well-formed UTF-8 sequence that starts at text[at] (1 to 4), with code
// set to its code point; 0 when none starts there: a stray or missing continuation byte, an
// overlong form, a surrogate or a code point past U+10FFFF.
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code);

// Whether all of text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// Whether code is a control character (Unicode category Cc: U+0000 to U+001F, U+007F to
// U+009F) or a line or paragraph separator (Zl, Zp: U+2028, U+2029), which would break a
// line of text or show as nothing.
bool breaks_a_line(char32_t code);

// Whether text is one line of UTF-8 text: well formed, and nothing in it breaks_a_line.
bool is_one_line_text(std::string_view text);

// text as a message shows it: control characters (C0, DEL and C1) and every byte that is not
// part of well-formed UTF-8 written as escapes (\n, \r, \t, \x00, \x1b, \xff, \xc2\x9b ...),
// so that the message stays on one line, is UTF-8 itself and sends nothing to the terminal.
std::string escape_for_message(std::string_view text);
