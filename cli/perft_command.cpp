#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "core/perft.h"
#include "notation/fen.h"

namespace {

int status = 0;

struct PerftOptions {
    int depth = 0;
    std::string fen;
    bool make_every_leaf = false;
};

bool load(const PerftOptions& o, Position& position) {
    std::string error;
    if (o.depth < 0 || o.depth > 12) {
        report_error("depth must be between 0 and 12");
        return false;
    }
    if (!read_fen(o.fen, position, error)) {
        report_error("bad FEN: " + error);
        return false;
    }
    return true;
}

// Whether everything printed so far reached standard output.
bool output_written() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

void set_command_status(int s) {
    status = s;
}
int command_status() {
    return status;
}

void register_perft_commands(CLI::App& app) {
    auto options = std::make_shared<PerftOptions>();
    for (const char* name : {"perft", "divide"}) {
        const bool divide = std::string(name) == "divide";
        CLI::App* cmd = app.add_subcommand(
            name, divide ? "Leaf counts of the legal-move tree below each root move"
                         : "Leaf count of the legal-move tree of DEPTH plies");
        cmd->add_option("DEPTH", options->depth, "Plies to count")->required();
        cmd->add_option("FEN", options->fen, "Position (castling field must be -)")->required();
        cmd->add_flag("--make-every-leaf", options->make_every_leaf,
                      "Make and unmake every leaf instead of counting the last ply in bulk");
        cmd->callback([options, divide] {
            Position position;
            if (!load(*options, position)) {
                set_command_status(2);
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            const LeafCount leaves =
                options->make_every_leaf ? LeafCount::make_every_leaf : LeafCount::bulk;
            std::uint64_t total = 0;
            if (divide && options->depth > 0) {
                total = ::divide(
                    position, options->depth,
                    [](Move m, std::uint64_t n) {
                        std::printf("%s %llu\n", coordinate_move(m).c_str(),
                                    static_cast<unsigned long long>(n));
                        // A failed write ends the count: nobody would see the rest.
                        return !std::ferror(stdout);
                    },
                    leaves);
            } else {
                total = perft(position, options->depth, leaves);
            }
            std::printf("%llu\n", static_cast<unsigned long long>(total));
            if (!output_written()) {
                set_command_status(report_error("cannot write the output"));
                return;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "%.3f s, %.1f Mnodes/s\n", seconds,
                         seconds > 0 ? total / seconds / 1e6 : 0.0);
            set_command_status(0);
        });
    }
}
