// libFuzzer target for the board-text reader: whatever the bytes, read_fen answers without a
// fault, and every text it accepts gives a consistent position whose own text reads back to
// the same position and the same text; read_epd accepts the same texts as read_fen with
// operations allowed, and its operations written back read the same.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/target_setup.h"
#include "notation/fen.h"
#include "tests/support/board.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Position plain, with_operations;
    std::string error;
    const bool read_plain = read_fen(text, plain, error, false);
    if (!read_plain && error.empty()) fault("refused without a message", text, "");
    error.clear();
    const bool read_with_operations = read_fen(text, with_operations, error, true);
    if (!read_with_operations && error.empty()) fault("refused without a message", text, "");
    // Operations only widen what is accepted; they never change the position.
    if (read_plain && !read_with_operations) fault("refused with operations allowed", text, error);
    if (read_plain && !position_difference(plain, with_operations).empty())
        fault("operations changed the position", text, position_difference(plain, with_operations));
    // The operations' reader accepts the same lines, with the same position.
    Position epd;
    std::vector<EpdOperation> operations;
    if (read_epd(text, epd, operations, error) != read_with_operations)
        fault("read_epd and read_fen disagree", text, error);
    if (!read_with_operations) return 0;
    if (!position_difference(epd, with_operations).empty())
        fault("read_epd read another position", text, position_difference(epd, with_operations));
    for (const EpdOperation& op : operations)
        if (op.opcode.empty() || !std::isalpha(static_cast<unsigned char>(op.opcode[0])))
            fault("an operation without an opcode", text, op.opcode);

    const Position& p = with_operations;
    if (const std::string why = consistency_fault(p); !why.empty())
        fault("inconsistent position", text, why);
    const std::string fields = write_fen_fields(p);
    Position again;
    if (!read_fen(fields, again, error)) fault("its own text refused", text, fields + ": " + error);
    if (const std::string why = position_difference(p, again); !why.empty())
        fault("read back differently", text, why);
    if (write_fen_fields(again) != fields) fault("written back differently", text, fields);

    // The operations as solve writes them back read as the same operations.
    std::string written = fields;
    for (const EpdOperation& op : operations) written += ' ' + write_epd_operation(op);
    std::vector<EpdOperation> reread;
    if (!read_epd(written, again, reread, error))
        fault("operations written back refused", text, written + ": " + error);
    bool same = reread.size() == operations.size();
    for (std::size_t i = 0; same && i < reread.size(); ++i)
        same = reread[i].opcode == operations[i].opcode &&
               reread[i].operands == operations[i].operands &&
               reread[i].written == operations[i].written;
    if (!same) fault("operations written back read differently", text, written);
    return 0;
}
