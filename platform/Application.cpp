#include "platform/Application.h"

#include <GLES3/gl3.h>

#include <cstdlib>

#include "foundation/AsyncTaskPool.h"
#include "foundation/BackgroundThreads.h"
#include "foundation/Configuration.h"
#include "foundation/Scheduler.h"
#include "foundation/image/ImageLimits.h"
#include "host/app/HostApplication.h"
#include "host/app/RunLoop.h"
#include "host/app/RunOutcome.h"
#include "host/app/SystemLog.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/device/Pasteboard.h"
#include "host/device/UserDefaults.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "platform/EventDispatcher.h"
#include "platform/KiteEAGLView.h"
#include "platform/MainLoop.h"
#include "platform/RenderTexture.h"
#include "scripting/jswrapper/SeApi.h"
#include "transcoder/ImageTranscoder.h"

namespace kite {

Application* Application::_instance = nullptr;
std::shared_ptr<Scheduler> Application::_scheduler;

namespace {

// GL depth formats by the depth-format index of getViewFormats.
uint32_t depthFormatOfIndex(int32_t index) {
    switch (index) {
        case 1: case 2: case 3: return KiteEAGLView::kGLDepth24;
        case 4: case 5: return KiteEAGLView::kGLDepth24Stencil8;
        case 6: return KiteEAGLView::kGLDepthStencil;
        default: return 0;
    }
}

struct LanguageEntry {
    const char* code;
    Application::LanguageType type;
};

constexpr LanguageEntry kLanguages[] = {
    {"zh", Application::LanguageType::CHINESE},    {"en", Application::LanguageType::ENGLISH},
    {"fr", Application::LanguageType::FRENCH},     {"it", Application::LanguageType::ITALIAN},
    {"de", Application::LanguageType::GERMAN},     {"es", Application::LanguageType::SPANISH},
    {"nl", Application::LanguageType::DUTCH},      {"ru", Application::LanguageType::RUSSIAN},
    {"ko", Application::LanguageType::KOREAN},     {"ja", Application::LanguageType::JAPANESE},
    {"hu", Application::LanguageType::HUNGARIAN},  {"pt", Application::LanguageType::PORTUGUESE},
    {"ar", Application::LanguageType::ARABIC},     {"nb", Application::LanguageType::NORWEGIAN},
    {"pl", Application::LanguageType::POLISH},     {"tr", Application::LanguageType::TURKISH},
    {"uk", Application::LanguageType::UKRAINIAN},  {"ro", Application::LanguageType::ROMANIAN},
    {"bg", Application::LanguageType::BULGARIAN},
};

}  // namespace

Application::Application(const std::string& name, int32_t width, int32_t height) {
    _instance = this;
    _scheduler = std::make_shared<Scheduler>();
    // Worker results of the task pool and the URL sessions come back through this scheduler.
    AsyncTaskPool::getInstance()->setScheduler(_scheduler);
    host::UrlSessionConfiguration::setMainScheduler(_scheduler);
    createView(width, height);
    Configuration::getInstance();
    // Basis textures are transcoded to what this GL takes, as soon as it is known.
    basis::ImageTranscoder::install();
    // An image larger than this GL's textures is refused before it is decoded.
    GLint maxTextureSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide);
    ImageLimits::setMaxTextureSide(maxTextureSide);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    _mainFBO = framebuffer;
    _renderTexture = std::make_unique<RenderTexture>(width, height);
    se::ScriptEngine::getInstance();
    EventDispatcher::init();
    _mainLoop = std::make_shared<MainLoop>(this);
    _viewSize = Vec2(static_cast<float>(width), static_cast<float>(height));
    EventDispatcher::dispatchResizeEvent(width, height);
}

Application::~Application() {
    // The process may end right after this (the script's close): no thread of the runtime
    // may still run while the process's tables are torn down.
    BackgroundThreads::stopAll();
    // The process may end right after this (the script's close), before the view goes away.
    if (_view) _view->reportLastFrame();
    EventDispatcher::destroy();
    se::ScriptEngine::destroyInstance();
    if (_mainLoop) _mainLoop->stopMainLoop();
    _mainLoop.reset();
    _view.reset();
    _renderTexture.reset();
    if (_instance == this) _instance = nullptr;
}

void Application::getViewFormats(int32_t& pixelFormat, int32_t& depthFormatIndex, int32_t& multisampleCount) {
    pixelFormat = kPixelFormatRGBA8;
    depthFormatIndex = 4;
    multisampleCount = 0;
}

void Application::createView(int32_t width, int32_t height) {
    int32_t pixelFormat = kPixelFormatRGB565;
    int32_t depthFormatIndex = 4;
    int32_t multisampleCount = 0;
    getViewFormats(pixelFormat, depthFormatIndex, multisampleCount);
    std::string colorFormat = "RGB565";
    if (pixelFormat == kPixelFormatRGBA8) {
        colorFormat = "RGBA8";
    } else if (pixelFormat != kPixelFormatRGB565) {
        host::systemLog("Unsupported pixel format is set, iOS only support RGB565 or RGBA8. Change to use RGB565");
    }
    // The view's frame is in device pixels, as the engine gives it; its content scale
    // turns points into pixels when the drawable is allocated.
    const double scale = host::Screen::getMain().getScale();
    const host::Rect frame{host::Point{}, host::Size{width / scale, height / scale}};
    _view = KiteEAGLView::viewWithFrame(frame, colorFormat, depthFormatOfIndex(depthFormatIndex), false, nullptr,
                                        multisampleCount != 0, static_cast<uint32_t>(multisampleCount));
    _view->setMultipleTouchEnabled(_multiTouch);
}

void Application::start() {
    if (!_mainLoop) return;
    std::weak_ptr<MainLoop> loop = _mainLoop;
    std::weak_ptr<KiteEAGLView> view = _view;
    host::RunLoop::getMain().post([loop, view] {
        if (auto mainLoop = loop.lock()) mainLoop->firstStart(view.lock());
    });
}

void Application::restart() {
    if (!_mainLoop) return;
    _mainLoop->stopMainLoop();
    start();
}

void Application::quit() {
    // Before any part of the application goes: what the threads hand back on their stop
    // may still call into script and the services it uses.
    BackgroundThreads::stopAll();
    delete _instance;
    // 0 on the device; a host that tells how the run went decides.
    std::exit(host::RunOutcome::getShared().finish(0));
}

void Application::setPreferredFramesPerSecond(int32_t fps) {
    if (_mainLoop) _mainLoop->setPreferredFPS(fps);
}

float Application::getScaleFactor() const {
    return _view ? static_cast<float>(_view->getContentScaleFactor()) : 1.0f;
}

void Application::setMultitouch(bool enabled) {
    if (enabled == _multiTouch) return;
    _multiTouch = enabled;
    if (_view) _view->setMultipleTouchEnabled(enabled);
}

std::string Application::getCurrentLanguageCode() const {
    const std::vector<std::string> languages =
        host::UserDefaults::getStandard().getStringArray(host::UserDefaults::kLanguagesKey);
    return languages.empty() ? std::string() : languages.front();
}

Application::LanguageType Application::languageFromCode(const std::string& languageCode) {
    for (const LanguageEntry& entry : kLanguages) {
        if (languageCode == entry.code) return entry.type;
    }
    return LanguageType::ENGLISH;
}

Application::LanguageType Application::getCurrentLanguage() const {
    // The locale's language component: the text before the first "-" or "_".
    const std::string code = getCurrentLanguageCode();
    return languageFromCode(code.substr(0, code.find_first_of("-_")));
}

Application::Platform Application::getPlatform() const {
    return host::HostDevice::getInstance().getUserInterfaceIdiom() == host::HostDevice::kIdiomPad ? Platform::IPAD
                                                                                                  : Platform::IPHONE;
}

std::string Application::getSystemVersion() const { return host::HostDevice::getInstance().getSystemVersion(); }

void Application::openURL(const std::string& url) { host::HostApplication::getShared().openURL(url); }

void Application::copyTextToClipboard(const std::string& text) { host::Pasteboard::getGeneral().setString(text); }

}  // namespace kite
