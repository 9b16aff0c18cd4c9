#include "notation/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a message shows of quoted input: text as it is, every control character and every
// byte outside well-formed UTF-8 escaped, so that the message is one line of UTF-8.
TEST(Utf8, MessagesEscapeWhatIsNoText) {
    const struct {
        const char* name;
        std::string text, shown;
    } rows[] = {
        {"plain and accented text", "Probl\u00e8me \u265a", "Probl\u00e8me \u265a"},
        {"C0 controls and DEL", "a\nb\r\t\x1b\x7f", "a\\nb\\r\\t\\x1b\\x7f"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"a C1 control as its two bytes",
         "\u009b"
         "31m",
         "\\xc2\\x9b31m"},
        {"a lone lead byte of a byte-order mark", "'\xef'", "'\\xef'"},
        {"a whole byte-order mark is a character", "\xef\xbb\xbfx", "\xef\xbb\xbfx"},
        {"bytes that start nothing", "\xff\xfe", "\\xff\\xfe"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short, then text", "\xe2\x80x", "\\xe2\\x80x"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a line separator stays: it sends nothing to a terminal", "\u2028", "\u2028"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shown = escape_for_message(row.text);
        EXPECT_EQ(shown, row.shown);
        EXPECT_TRUE(is_utf8(shown));
    }
}

// One line of text: Unicode's control characters (Cc) and line and paragraph separators
// (Zl, Zp) break it; other characters, invisible ones too, do not.
TEST(Utf8, OneLineText) {
    for (const char* line : {"Christmas puzzles", "\u00e9t\u00e9 \u2019\u265a", "a\u00a0b",
                             "\xef\xbb\xbf"
                             "a",
                             "\U0010ffff", ""})
        EXPECT_TRUE(is_one_line_text(line)) << line;
    for (const char* broken :
         {"a\nb", "a\tb", "\x7f", "\u0080", "\u0085", "\u009f", "\u2028", "\u2029", "\xc3", "\xff"})
        EXPECT_FALSE(is_one_line_text(broken)) << escape_for_message(broken);
}

}  // namespace
