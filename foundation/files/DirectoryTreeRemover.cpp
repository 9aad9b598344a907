/*
 * Deletes a tree by having nftw call remove on what it visits. The callback reads its policy and
 * records failures in thread-local variables, which are reset before each walk.
 */
#include "foundation/files/DirectoryTreeRemover.h"

#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"

namespace kite {

namespace {

constexpr int kMaxOpenDirectories = 64;

// nftw takes a plain function, so the walk's policy and outcome live per thread.
thread_local DirectoryTreeRemover::OnFailure t_policy;
thread_local bool t_anyFailed;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (::remove(path) == 0) return 0;
    t_anyFailed = true;
    if (t_policy == DirectoryTreeRemover::OnFailure::Stop) {
        log("Fail to remove: %s ", path);
        return 1;
    }
    log("%s: %s", path, strerror(errno));
    return 0;
}

}  // namespace

bool DirectoryTreeRemover::remove(const std::string& path, OnFailure policy) {
    t_policy = policy;
    t_anyFailed = false;
    // FTW_DEPTH delivers a directory after its contents, since remove fails on one that is not
    // empty.
    int result = nftw(path.c_str(), &removeEntry, kMaxOpenDirectories, FTW_DEPTH | FTW_PHYS);
    if (result < 0) log("FileUtils: cannot remove %s: %s", path.c_str(), strerror(errno));
    // Under Continue the callback returns 0 even after a failure, so the flag is needed too.
    return result == 0 && !t_anyFailed;
}

}  // namespace kite
