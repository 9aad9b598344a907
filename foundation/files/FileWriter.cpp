/*
 * Puts a whole buffer into a file and returns true only when each step, the close included, has
 * succeeded. One way streams straight into the target; the other fills a sibling file, syncs it
 * and renames it into place. Failures are logged with the path and the text of `errno`.
 */
#include "foundation/files/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"

namespace kite {

namespace {

// `write` may accept fewer bytes than asked, so the loop moves on by what was taken. An
// interrupted call is retried, and a result of zero counts as failure, which keeps the loop from
// spinning.
bool writeAllToDescriptor(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The process id keeps processes apart and the atomic counter keeps threads apart, as in
// "save.dat.tmp.812.0" and "save.dat.tmp.812.1". Staying in the target's folder lets the rename
// work within one file system.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

void logWriteFailure(const std::string& path) {
    log("FileUtils: cannot write %s: %s", path.c_str(), strerror(errno));
}

}  // namespace

bool FileWriter::write(const std::string& path, const void* bytes, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        logWriteFailure(path);
        return false;
    }
    bool complete = size == 0 || fwrite(bytes, 1, size, file) == size;
    // Buffered bytes may only fail to land (disk full) when the stream is flushed.
    complete = fflush(file) == 0 && complete;
    if (!complete) logWriteFailure(path);
    bool closed = fclose(file) == 0;
    if (complete && !closed) logWriteFailure(path);
    return complete && closed;
}

bool FileWriter::writeAtomically(const std::string& path, const void* bytes, size_t size) {
    std::string temporary = temporaryNameFor(path);
    // O_EXCL makes the open fail if the name is already taken, instead of writing into another
    // writer's file.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        logWriteFailure(temporary);
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave the final name on a file
    // whose contents never reached the disk.
    bool complete = writeAllToDescriptor(fd, static_cast<const unsigned char*>(bytes), size) && fsync(fd) == 0;
    if (!complete) logWriteFailure(temporary);
    bool closed = close(fd) == 0;
    bool renamed = complete && closed && rename(temporary.c_str(), path.c_str()) == 0;
    if (complete && closed && !renamed) logWriteFailure(path);
    // After any failure the temporary file is removed and the old target is left as it was.
    if (!renamed) unlink(temporary.c_str());
    return renamed;
}

}  // namespace kite
