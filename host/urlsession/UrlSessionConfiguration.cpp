/*
 * Holds the process-wide main scheduler behind a mutex and builds default configurations from it.
 * A configuration copies the scheduler pointer when it is made, so a later setMainScheduler() does
 * not change existing ones.
 */
#include "host/urlsession/UrlSessionConfiguration.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace kite {
namespace host {

namespace {

std::mutex& mainSchedulerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared pointer itself, so callers must hold mainSchedulerMutex()
// while they use it.
std::shared_ptr<Scheduler>& mainSchedulerSetting() {
    static std::shared_ptr<Scheduler> scheduler;
    return scheduler;
}

std::string defaultDownloadDirectory() {
    std::error_code error;
    // The error_code overload reports failure without throwing, which lets /tmp stand in. The
    // folder is only named here, not created.
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    return (temporary / "kite-urlsession").string();
}

}  // namespace

void UrlSessionConfiguration::setMainScheduler(const std::shared_ptr<Scheduler>& scheduler) {
    std::lock_guard<std::mutex> lock(mainSchedulerMutex());
    mainSchedulerSetting() = scheduler;
}

std::shared_ptr<Scheduler> UrlSessionConfiguration::getMainScheduler() {
    std::lock_guard<std::mutex> lock(mainSchedulerMutex());
    return mainSchedulerSetting();
}

UrlSessionConfiguration UrlSessionConfiguration::defaultConfiguration() {
    UrlSessionConfiguration configuration;
    configuration.downloadDirectory = defaultDownloadDirectory();
    configuration.delegateScheduler = getMainScheduler();
    return configuration;
}

}  // namespace host
}  // namespace kite
