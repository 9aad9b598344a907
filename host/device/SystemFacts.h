#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kite {
namespace host {

// Facts the system's own services report about the machine: storage, memory, boot time
// and proxy settings.
class SystemFacts {
public:
    // Total bytes of the file system that holds the folder; none when it cannot be read.
    static std::optional<int64_t> fileSystemSize(const std::string& folder);
    static uint64_t physicalMemory();
    // Seconds since 1970; none when the kernel does not say.
    static std::optional<int64_t> bootTime();
    // "HTTPEnable" / "HTTPSEnable" of the proxy settings: the proxy environment variables.
    static bool isHttpProxyEnabled();
    static bool isHttpsProxyEnabled();
    // The user's home folder.
    static std::string homeDirectory();
};

}  // namespace host
}  // namespace kite
