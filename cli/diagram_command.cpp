#include <memory>

#include "cli/commands.h"
#include "cli/paper_commands.h"

void register_diagram_command(CLI::App& app) {
    auto o = std::make_shared<DiagramOptions>();
    CLI::App* cmd = app.add_subcommand("diagram", "A picture of a position, as a PNG or SVG file");
    cmd->add_option("-o,--output", o->output, "The .png or .svg file to write")->required();
    cmd->add_option("--size", o->size, "Width and height in pixels, 64 to 4096 (default 400)");
    cmd->add_option("FEN", o->position, "The position, as FEN or EPD text")->required();
    cmd->callback([o] { set_command_status(run_diagram(*o)); });
}
