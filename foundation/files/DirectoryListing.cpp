/*
 * Lists directory entries through a single walk that both public calls share, after cutting one
 * trailing separator so that joining with "/" does not double it. Paths are appended to the
 * caller's vector as they are met, so entries found before an early end stay there. A false result
 * from a nested walk ends the outer ones too.
 */
#include "foundation/files/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace kite {

namespace {

std::string withoutTrailingSeparator(const std::string& directory) {
    if (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) {
        return directory.substr(0, directory.size() - 1);
    }
    return directory;
}


}  // namespace

void DirectoryListing::list(const std::string& directory, std::vector<std::string>* out) {
    walk(withoutTrailingSeparator(directory), false, out);
}

void DirectoryListing::listRecursively(const std::string& directory, std::vector<std::string>* out) {
    walk(withoutTrailingSeparator(directory), true, out);
}

bool DirectoryListing::walk(const std::string& directory, bool recursive, std::vector<std::string>* out) {
    if (directory.size() >= kMaxPathLength) return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), &closedir);
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name.size() >= kMaxNameLength) return false;
        if (recursive && name[0] == '.') continue;
        std::string path = directory + "/" + name;
        if (path.size() >= kMaxPathLength) return false;
        struct stat info;
        // stat follows symbolic links, so a link to a directory counts as a directory.
        if (stat(path.c_str(), &info) != 0) return false;
        bool isDirectory = S_ISDIR(info.st_mode);
        out->push_back(isDirectory ? path + "/" : path);
        // Passes the path without its trailing "/", because walk adds one itself.
        if (recursive && isDirectory && !walk(path, true, out)) return false;
    }
    return true;
}

}  // namespace kite
