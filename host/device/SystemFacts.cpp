/*
 * Asks the kernel or the environment afresh on each call and keeps nothing in between. A failed
 * lookup comes back as an empty optional, as 0 for the memory or as "/" for the home folder, so
 * callers get no error code.
 */
#include "host/device/SystemFacts.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kite {
namespace host {

namespace {
bool environmentSet(const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}
}  // namespace

std::optional<int64_t> SystemFacts::fileSystemSize(const std::string& folder) {
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // f_blocks counts units of f_frsize, not of f_bsize: 1000 blocks of 4096 give 4096000 bytes.
    return static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
}

uint64_t SystemFacts::physicalMemory() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts units of mem_unit bytes, so it is no byte count by itself.
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

std::optional<int64_t> SystemFacts::bootTime() {
    std::ifstream stat("/proc/stat");
    std::string word;
    // Skips word by word to the btime label; the number after it is the boot time.
    while (stat >> word) {
        if (word == "btime") {
            int64_t seconds = 0;
            if (stat >> seconds) return seconds;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool SystemFacts::isHttpProxyEnabled() { return environmentSet("http_proxy", "HTTP_PROXY"); }

bool SystemFacts::isHttpsProxyEnabled() { return environmentSet("https_proxy", "HTTPS_PROXY"); }

std::string SystemFacts::homeDirectory() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : "/";
}

}  // namespace host
}  // namespace kite
