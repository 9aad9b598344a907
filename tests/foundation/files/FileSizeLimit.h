#pragma once

#include <sys/resource.h>

#include <csignal>

namespace kite::test {

// Files may grow only to a few bytes while it is in force (a stand-in for a full disk):
// writes beyond it fail instead of raising SIGXFSZ. Applies to the whole process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_saved);
        _savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _saved;
    void (*_savedHandler)(int);
};

}  // namespace kite::test
