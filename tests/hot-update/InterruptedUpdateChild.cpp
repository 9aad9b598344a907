// Runs one update in a process of its own, so a test can kill it in the middle:
//   hot_update_interrupted_child <bundle folder> <documents folder> <storage folder>
// It never ends on its own before the deadline; the test is expected to kill it.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "hot-update/AssetsManagerEx.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle> <documents> <storage>\n", argv[0]);
        return 2;
    }
    kite::FileUtilsLinux::setBundleRoot(argv[1]);
    kite::FileUtilsLinux::setDocumentsDirectory(argv[2]);
    kite::FileUtils::getInstance();
    auto scheduler = std::make_shared<kite::Scheduler>();
    kite::host::UrlSessionConfiguration::setMainScheduler(scheduler);
    kite::AsyncTaskPool::getInstance()->setScheduler(scheduler);
    auto* manager = new kite::extension::AssetsManagerEx("project.manifest", argv[3]);
    manager->update();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        scheduler->update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
