/*
 * Reads the command line, sets up the host classes from it and hangs the player's work on the run
 * loop. configure leads: it answers help and version itself, then calls configureHost and, if that
 * succeeds, installHooks. It returns -1 once all is set up and an exit status in the other cases.
 * Scripted events and window input both end in _touches, the first through a hook before each
 * refresh, the second through pumpWindowEvents.
 */
#include "app/player/Player.h"

#include "app/player/AudioOutput.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "foundation/RuntimeVersion.h"
#include "foundation/image/ImageLimits.h"
#include "host/app/Bundle.h"
#include "host/app/GameFolderSettings.h"
#include "host/app/HostApplication.h"
#include "host/app/HostTimers.h"
#include "host/app/RunLoop.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/app/RunOutcome.h"
#include "host/device/PhotoAlbum.h"
#include "host/device/Screen.h"
#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "host/gl/GLSurface.h"
#include "host/security/Keychain.h"
#include "host/urlsession/TransportSettings.h"
#include "media-views/MediaPlayer.h"
#include "host/ui/ViewTreeDump.h"
#include "host/ui/Window.h"
#include "platform/Application.h"
#include "platform/KiteEAGLView.h"
#include "runtime-src/Classes/AppDelegate.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "app/player/PlayerOutcome.h"
#include "app/player/PngWriter.h"
#include "app/player/ScreenGeometry.h"
#include "app/player/ScreenSnapshot.h"

#ifndef KITE_DEFAULT_GAME_DIR
// Stands in only when the build defines no folder. Being relative, it is looked up from the folder
// the player starts in.
#define KITE_DEFAULT_GAME_DIR "games/sample"
#endif

namespace kite {
namespace player {

namespace {

std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

// The writable folder, absolute: the write sandbox takes only absolute folders, and the
// paths scripts make from a relative one (the writable path and a name) would be resolved
// against it a second time. Taken from the folder the player starts in, once.
std::string writableFolderOf(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(dataDir, error);
    if (error) {
        std::fprintf(stderr, "kite-player: --data-dir %s: %s\n", dataDir.c_str(), error.message().c_str());
        folder = dataDir;
    }
    // Resolves "." and ".." in the text alone, without following links: "out/../save" from /work
    // becomes "/work/save/". The closing slash is needed because file names are appended directly
    // to the writable path.
    std::string text = folder.lexically_normal().string();
    if (text.back() != '/') text += '/';
    return text;
}

// The visible windows' view tree as JSON, replacing what the file held.
bool writeViewTree(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << host::ViewTreeDump::toJson(host::Window::getVisibleWindows()) << '\n';
    // One check at the end is enough for a file that did not open, since the failed stream ignores
    // the output and stays failed.
    return static_cast<bool>(out);
}

}  // namespace

const char* Player::defaultGameDir() { return KITE_DEFAULT_GAME_DIR; }

int Player::configure(int argc, char** argv) {
    std::string error;
    if (!PlayerOptions::parse(argc, argv, _options, error)) {
        std::fprintf(stderr, "kite-player: %s\n(kite-player --help lists the options)\n", error.c_str());
        return PlayerOutcome::kBadCommandLine;
    }
    if (_options.help) {
        std::fputs(PlayerOptions::usage(), stdout);
        return 0;
    }
    if (_options.version) {
        std::printf("kite-player %s\nV8 %s\n", RuntimeVersion::kText, se::ScriptEngine::getEngineVersion());
        return 0;
    }
    // The status for most setup errors; configureHost changes it only when the display is missing.
    int status = PlayerOutcome::kBadCommandLine;
    if (!configureHost(error, status)) {
        std::fprintf(stderr, "kite-player: %s\n", error.c_str());
        return status;
    }
    PlayerOutcome::install();
    // An unwritable sound file is reported as a failure of the run, but configure goes on and the
    // game still plays.
    const std::string unwritableWave = AudioOutput::unwritableWaveFile(_options.audio);
    if (!unwritableWave.empty()) {
        host::RunOutcome::getShared().report(host::RunOutcome::Failure::OutputNotWritten,
                                             "cannot write the sound file " + unwritableWave);
    }
    installHooks();
    return -1;
}

bool Player::configureHost(std::string& error, int& status) {
    if (_options.gameDir.empty()) _options.gameDir = defaultGameDir();
    struct stat info {};
    if (stat(_options.gameDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "no game folder at " + _options.gameDir;
        return false;
    }
    // Loaded before any host setting is changed, so a bad event file ends the setup early.
    if (!_options.eventsFile.empty() && !_events.load(_options.eventsFile, error)) return false;

    if (_options.hasScriptKey) AppDelegate::setScriptKey(_options.scriptKey);
    host::Bundle::getMain().setResourcePath(_options.gameDir);
    FileUtilsLinux::setBundleRoot(_options.gameDir + "/");
    // Has to come before the user defaults, keychain and photo album below, whose places are built
    // from the writable path.
    if (!_options.dataDir.empty()) FileUtilsLinux::setDocumentsDirectory(writableFolderOf(_options.dataDir));
    host::UserDefaults::getStandard().setStoragePath(FileUtils::getInstance()->getWritablePath() + "UserDefaults.plist");
    host::Keychain::getDefault().setFolder(FileUtils::getInstance()->getWritablePath());
    host::PhotoAlbum::getShared().setFolder(FileUtils::getInstance()->getWritablePath() + host::PhotoAlbum::kFolderName);
    host::GameFolderSettings::apply(_options.gameDir);
    if (!_options.network.empty()) {
        host::ReachabilityMonitor::getShared().setStartStatus(host::ReachabilityMonitor::statusFromName(_options.network));
    }
    host::TransportSettings& transport = host::TransportSettings::getShared();
    transport.setExtraTrustAnchorsFile(_options.caFile);
    // Shifting by 20 turns MiB into bytes: 64 becomes 67108864. The cast comes first because 4096
    // MiB is already 2^32 bytes, too much for 32 bits. Zero leaves the limit unchanged.
    if (_options.maxResponseMib > 0) transport.setMaxResponseBytes(static_cast<uint64_t>(_options.maxResponseMib) << 20);
    for (const std::string& mapping : _options.hosts) transport.addHostMapping(mapping);
    if (_options.maxImageMib > 0) ImageLimits::setMaxDecodedBytes(static_cast<uint64_t>(_options.maxImageMib) << 20);
    if (!_options.language.empty()) {
        host::UserDefaults::getStandard().setStringArray(host::UserDefaults::kLanguagesKey, {_options.language});
    }
    host::Screen& screen = host::Screen::getMain();
    screen.setSize(host::Size{_options.screenWidth, _options.screenHeight});
    screen.setScale(_options.screenScale);
    if (_options.window && !GLSurface::isDisplayAvailable()) {
        // Playing headless instead would pass for a run in the window that was asked for.
        error = "--window: no X display can be opened (DISPLAY=" + displayName() + ")";
        status = PlayerOutcome::kNoDrawable;
        return false;
    }
    screen.setWindowed(_options.window);
    // Follows setWindowed because, without a choice, the sound depends on whether the screen is
    // windowed.
    if (!AudioOutput::apply(_options.audio, screen.isWindowed(), error)) return false;
    host::RunLoop::getMain().setRefreshRate(_options.fps);
    MediaPlayer::setFixedStep(_options.fixedStep);
    if (_options.virtualTime) {
        // Without an epoch, virtual time starts at the present time. The fallback to 60 must stay
        // the same as in installHooks, or the clock's rate and the timers' step would differ.
        host::SystemClock::useVirtualTime(_options.hasEpoch ? _options.epoch : host::SystemClock::now(),
                                          _options.fps > 0 ? _options.fps : 60);
    } else if (_options.hasEpoch) {
        host::SystemClock::setEpoch(_options.epoch);
    }
    if (!_options.screenshotFile.empty()) {
        const std::string path = _options.screenshotFile;
        screen.setLastFrameHandler([path](int width, int height, const std::vector<uint8_t>& pixels) {
            // The handler gets the pixels as const, so the views are drawn over a copy.
            std::vector<uint8_t> shown = pixels;
            ScreenSnapshot::drawViewsOver(width, height, shown);
            if (!PngWriter::writeBottomUp(path, width, height, shown)) {
                host::RunOutcome::getShared().report(host::RunOutcome::Failure::OutputNotWritten,
                                                     "cannot write the screenshot " + path);
            }
        });
    }
    return true;
}

void Player::installHooks() {
    host::RunLoop& loop = host::RunLoop::getMain();
    if (_options.virtualTime) {
        // Frame N begins N refreshes after the start, whatever the machine's speed.
        const double refresh = 1.0 / (_options.fps > 0 ? _options.fps : 60);
        loop.addBeforeRefreshHook([refresh](uint64_t frame) {
            // At 60 frames a second each step is 1/60 s. Frame 0 adds nothing, so by frame 60 the
            // timers have moved on by one second.
            if (frame > 0) host::HostTimers::getMain().advance(refresh);
        });
    }
    // The hook keeps a pointer to this player, so the player must live as long as the loop runs
    // its hooks.
    loop.addBeforeRefreshHook([this](uint64_t frame) { _events.play(frame, _touches); });
    const uint64_t frames = static_cast<uint64_t>(_options.frames);
    if (frames > 0) {
        loop.addAfterRefreshHook([frames](uint64_t frame) {
            // Frames count from 0: with a limit of 3, frame 2 is the last, since 2 + 1 reaches 3.
            // A limit of 0 installs no hook, and the run has no frame limit.
            if (frame + 1 >= frames) host::HostApplication::getShared().terminate();
        });
    }
    if (!_options.dumpViewsFile.empty()) {
        const std::string path = _options.dumpViewsFile;
        // Runs after each refresh and overwrites the file, so what remains at the end is the tree
        // of the last refresh.
        loop.addAfterRefreshHook([path](uint64_t) {
            if (!writeViewTree(path)) {
                host::RunOutcome::getShared().report(host::RunOutcome::Failure::OutputNotWritten,
                                                     "cannot write the view tree " + path);
            }
        });
    }
    if (host::Screen::getMain().isWindowed()) loop.addTurnHook([this] { pumpWindowEvents(); });
    if (_options.timeout > 0) _timeout.start(_options.timeout);
}

// Does nothing until the application, its view and the view's surface all exist, so the hook can
// be installed before the game starts.
void Player::pumpWindowEvents() {
    Application* application = Application::getInstance();
    GLSurface* surface = application != nullptr && application->getView() ? application->getView()->getContext() : nullptr;
    if (surface == nullptr) return;
    // Window events come in pixels, while touches and sizes are in points: at scale 2, a click at
    // x 300 becomes 150 and a width of 1920 becomes 960.
    const double scale = host::Screen::getMain().getScale();
    surface->pumpEvents([this, scale](const GLSurfaceEvent& event) {
        // The mouse is one finger.
        const std::vector<TouchInput::Finger> finger = {TouchInput::Finger{1, event.x / scale, event.y / scale}};
        switch (event.type) {
            case GLSurfaceEvent::Type::TouchBegan: _touches.apply(host::Touch::Phase::Began, finger); break;
            case GLSurfaceEvent::Type::TouchMoved: _touches.apply(host::Touch::Phase::Moved, finger); break;
            case GLSurfaceEvent::Type::TouchEnded: _touches.apply(host::Touch::Phase::Ended, finger); break;
            case GLSurfaceEvent::Type::Resized: ScreenGeometry::resize(event.width / scale, event.height / scale); break;
            case GLSurfaceEvent::Type::CloseRequested: host::HostApplication::getShared().terminate(); break;
        }
    });
}

}  // namespace player
}  // namespace kite
