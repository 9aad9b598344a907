/*
 * Configures the player, which ends the process at once with any status of zero or more, then
 * registers the classes before applicationMain is handed the controller's name.
 */
#include "host/app/ApplicationMain.h"
#include "app/AppController.h"
#include "app/player/LifecycleLogService.h"
#include "app/player/Player.h"
#include "app/player/SanitizerExit.h"
#include "shell/ShellClasses.h"

int main(int argc, char** argv) {
    kite::player::SanitizerExit::install();
    kite::player::Player player;
    const int status = player.configure(argc, argv);
    if (status >= 0) return status;
    AppController::registerClass();
    kite::player::LifecycleLogService::registerClass();
    registerShellClasses();
    return kite::host::applicationMain(argc, argv, nullptr, AppController::kClassName);
}
