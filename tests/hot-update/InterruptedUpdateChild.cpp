// Runs one update in a process of its own, so a test can kill it in the middle:
//   hot_update_interrupted_child <bundle folder> <documents folder> <storage folder> [<install step> <marker>]
// Without an install step it never ends on its own before the deadline; the test is
// expected to kill it. With one, the installation stops before that step, writes the
// marker file and waits to be killed; an update that ends first exits with 0 when it was
// installed and 3 when it failed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/StagedInstallation.h"

namespace {

void pauseAtInstallStep(int pauseStep, const std::string& marker) {
    kite::extension::StagedInstallation::setStepHook([pauseStep, marker](int step) {
        if (step != pauseStep) return;
        std::ofstream(marker) << step;
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s <bundle> <documents> <storage> [<install step> <marker>]\n", argv[0]);
        return 2;
    }
    kite::FileUtilsLinux::setBundleRoot(argv[1]);
    kite::FileUtilsLinux::setDocumentsDirectory(argv[2]);
    kite::FileUtils::getInstance();
    auto scheduler = std::make_shared<kite::Scheduler>();
    kite::host::UrlSessionConfiguration::setMainScheduler(scheduler);
    kite::AsyncTaskPool::getInstance()->setScheduler(scheduler);
    if (argc == 6) pauseAtInstallStep(std::atoi(argv[4]), argv[5]);
    int outcome = -1;
    auto* manager = new kite::extension::AssetsManagerEx("project.manifest", argv[3]);
    manager->setEventCallback([&outcome](kite::extension::EventAssetsManagerEx* event) {
        using Code = kite::extension::HotUpdateEventCode;
        if (event->getEventCode() == static_cast<int>(Code::UpdateFinished)) outcome = 0;
        if (event->getEventCode() == static_cast<int>(Code::UpdateFailed)) outcome = 3;
    });
    manager->update();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        scheduler->update(0.01f);
        if (argc == 6 && outcome >= 0) {
            manager->release();
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
