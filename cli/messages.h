#pragma once

#include <string>
#include <string_view>

// Control bytes of text shown escaped (\n, \r, \t, \x00, \x1b, ...), and so are C1 controls
// and bytes that are no UTF-8, so that a message that quotes its input stays on one line,
// shows every byte, is UTF-8 text and sends nothing to the terminal (escape_for_message).
std::string escape_control_bytes(std::string_view text);

// text in double quotes for a message; one longer than 60 characters cut there, with "...".
std::string quoted(const std::string& text);

// Prints "vornisk-cli: <message>" as one line on standard error and returns 2, the status of
// every refused argument, input or output.
int report_error(std::string_view message);
