#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/messages.h"
#include "cli/paper_commands.h"

namespace {

char** command_line = nullptr;

// The drawing program lies beside this one in a build tree, and in libexec/vornisk once
// installed. Found from this program's own file, never from the environment, so that nothing
// outside can choose what runs.
std::string paper_program() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    for (const char* name : {"vornisk-cli-paper", "../libexec/vornisk/vornisk-cli-paper"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

int hand_over(const char* command) {
    const std::string program = paper_program();
    if (program.empty())
        return report_error(
            std::string(command) +
            ": vornisk-cli-paper, which draws, is not installed beside vornisk-cli");
    std::fflush(nullptr);
    ::execv(program.c_str(), command_line);
    return report_error(std::string(command) + ": cannot start " + program + ": " +
                        std::strerror(errno));
}

}  // namespace

void remember_command_line(int, char** argv) {
    command_line = argv;
}

int run_book(const BookOptions&) {
    return hand_over("book");
}

int run_diagram(const DiagramOptions&) {
    return hand_over("diagram");
}
