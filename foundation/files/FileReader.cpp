/*
 * Reads a file through a POSIX descriptor and turns failures into messages that name the path.
 * Each failure clears the ok flag, so control still reaches the single close.
 */
#include "foundation/files/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kite {

namespace {

// Call it right after the failing call, before anything else can change errno.
std::string describeErrno(const std::string& path) { return "cannot read " + path + ": " + std::strerror(errno); }

}  // namespace

bool FileReader::isMissing(const std::string& path) {
    // lstat examines a link itself, so a dangling link does not count as missing.
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool FileReader::read(const std::string& path, std::string& contents, std::string& error) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = describeErrno(path);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        error = describeErrno(path);
    } else if (S_ISDIR(info.st_mode)) {
        error = "cannot read " + path + ": it is a folder, not a file";
        ok = false;
    }
    // Sizes of special files (pipes, /proc) are not to be trusted: read until the end.
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            contents.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // A read interrupted by a signal (EINTR) is simply tried again.
            error = describeErrno(path);
            ok = false;
        }
    }
    ::close(fd);
    // Drops the part read before an error.
    if (!ok) contents.clear();
    return ok;
}

}  // namespace kite
