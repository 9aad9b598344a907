#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace network {

struct DownloaderHints {
    // How many transfers run at once.
    uint32_t countOfMaxProcessingTasks = 6;
    // Seconds a request may stall; 0 takes the platform's default.
    uint32_t timeoutInSeconds = 45;
    // Appended to a file task's destination to name the file holding its resume data.
    std::string tempFileNameSuffix = ".tmp";
};

}  // namespace network
}  // namespace kite
