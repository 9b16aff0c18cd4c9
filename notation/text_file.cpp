#include "notation/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

const char* const cannot_open = "Cannot open file for writing";

std::string system_message(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Splits path into its folder (with the closing '/', or empty) and its last part.
void split_path(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of every temporary name for target's last part: "." name-start "." hash ".".
std::string temporary_prefix(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // A start that ends inside a UTF-8 sequence would make a name no one can read.
    std::size_t keep = std::min<std::size_t>(name.size(), 64);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
        --keep;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string prefix = ".";
    prefix.append(name, 0, keep);
    prefix += '.';
    prefix += hex;
    prefix += '.';
    return prefix;
}

// Writes all of text, going on after short writes and interrupted calls.
bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Devices and pipes cannot be replaced by a rename, and must not be: write straight to them.
// The open does not wait for a reader of a named pipe, which may never come.
bool write_in_place(const std::string& path, const std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENXIO ? std::string(cannot_open) + ": nobody reads from the pipe"
                               : std::string(cannot_open);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        error = system_message("Cannot write file");
        ::close(fd);
        return false;
    }
    if (!write_all(fd, text)) {
        error = system_message("Cannot write file");
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = system_message("Cannot close file");
        return false;
    }
    return true;
}

// Whether name is "<prefix><pid>.<attempt>.tmp"; sets pid.
bool is_temporary_of(std::string_view name, const std::string& prefix, long& pid) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    name.remove_suffix(suffix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size() || dot > 9)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dot && (name[i] < '0' || name[i] > '9')) return false;
    pid = std::stol(std::string(name.substr(0, dot)));
    return true;
}

// Removes the temporary files of earlier saves to target whose process no longer runs (it was
// killed before it could clean up). Those of running processes may still become the target.
void remove_stale_temporaries(const std::string& target) {
    std::string folder, name;
    split_path(target, folder, name);
    const std::string prefix = temporary_prefix(name);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!is_temporary_of(entry->d_name, prefix, pid) || pid == ::getpid()) continue;
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Opens a new file beside target, with a name nobody else uses, for exclusive writing.
int open_temporary_beside(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporary_file_name(target, ::getpid(), attempt);
        // 0666 lets the umask decide the mode of a new file, as for any file we create.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::string temporary_file_name(const std::string& target, long pid, int attempt) {
    std::string folder, name;
    split_path(target, folder, name);
    return folder + temporary_prefix(name) + std::to_string(pid) + "." + std::to_string(attempt) +
           ".tmp";
}

std::string follow_links(const std::string& path, std::string& error) {
    std::string current = path;
    std::vector<char> link(4096);
    // As many links as the system itself follows in one path.
    for (int hops = 0; hops < 40; ++hops) {
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return current;  // not a link, or nothing there: this is the file
        if (static_cast<std::size_t>(n) == link.size()) break;
        const std::string to(link.data(), static_cast<std::size_t>(n));
        std::string folder, name;
        split_path(current, folder, name);
        current = to[0] == '/' ? to : folder + to;
    }
    errno = ELOOP;
    error = std::strerror(errno);
    return "";
}

bool save_text_file(const std::string& path, const std::string& text, std::string& error) {
    const std::string target = follow_links(path, error);
    if (target.empty()) {
        error = cannot_open;
        errno = ELOOP;
        return false;
    }
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            error = cannot_open;
            errno = EISDIR;  // callers may show why, as after a failed open
            return false;
        }
        if (!S_ISREG(existing.st_mode)) return write_in_place(target, text, error);
        // A file we may not write stays as it is, although its folder would allow a rename.
        if (::access(target.c_str(), W_OK) != 0) {
            error = cannot_open;
            return false;
        }
    }

    remove_stale_temporaries(target);
    std::string temporary;
    const int fd = open_temporary_beside(target, temporary);
    // Writing an existing file in place instead could leave it half-written: refuse.
    if (fd < 0) {
        error = cannot_open;
        return false;
    }
    // Takes the error text before close can change errno; the temporary file goes away.
    auto fail = [&](const char* what, bool still_open) {
        error = system_message(what);
        if (still_open) ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    if (exists) {
        // The replacement keeps the old file's group where we may, and its permissions.
        if (::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // Not a member of that group: the new file keeps ours.
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail("Cannot set file permissions", true);
    }
    // Only a complete file on disk may take the old one's place.
    if (!write_all(fd, text) || ::fsync(fd) != 0) return fail("Cannot write file", true);
    if (::close(fd) != 0) return fail("Cannot close file", false);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("Cannot replace file", false);
    return true;
}
