#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/math/Vec2.h"

namespace kite {

class KiteEAGLView;
class MainLoop;
class RenderTexture;
class Scheduler;

// The single engine application object. It builds the GL view, the shared scheduler,
// the GL capability record, the script engine, the event dispatcher and the main loop;
// the game derives from it and starts its scripts in applicationDidFinishLaunching.
// Everything runs on the main thread.
class Application {
public:
    enum class Platform : int32_t { IPHONE = 4, IPAD = 5 };

    enum class LanguageType : int32_t {
        ENGLISH = 0,
        CHINESE,
        FRENCH,
        ITALIAN,
        GERMAN,
        SPANISH,
        DUTCH,
        RUSSIAN,
        KOREAN,
        JAPANESE,
        HUNGARIAN,
        PORTUGUESE,
        ARABIC,
        NORWEGIAN,
        POLISH,
        TURKISH,
        UKRAINIAN,
        ROMANIAN,
        BULGARIAN,
    };

    // Pixel formats of getViewFormats.
    static constexpr int32_t kPixelFormatRGB565 = 1;
    static constexpr int32_t kPixelFormatRGBA8 = 2;

    // width and height in device pixels; the name is not kept.
    Application(const std::string& name, int32_t width, int32_t height);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void onPause() {}
    virtual void onResume() {}
    virtual void getViewFormats(int32_t& pixelFormat, int32_t& depthFormatIndex, int32_t& multisampleCount);

    // Posts the main loop's first start to the main queue.
    void start();
    // Stops the frames at once and posts a new first start (the script's __restartVM).
    void restart();
    // Deletes the application and ends the process with status 0 (the script's close).
    [[noreturn]] static void quit();

    void setPreferredFramesPerSecond(int32_t fps);
    const Vec2& getViewSize() const { return _viewSize; }
    void setViewSize(const Vec2& size) { _viewSize = size; }
    int32_t getMainFBO() const { return _mainFBO; }
    float getScaleFactor() const;
    uint8_t getScaleDivisor() const { return _scaleDivisor; }
    bool isRenderThrough() const { return _renderThrough; }
    RenderTexture* getRenderTexture() const { return _renderTexture.get(); }
    void setMultitouch(bool enabled);
    bool isMultitouch() const { return _multiTouch; }

    std::string getCurrentLanguageCode() const;
    LanguageType getCurrentLanguage() const;
    // The number of a language code by the engine's table; 0 (English) for any other.
    static LanguageType languageFromCode(const std::string& languageCode);
    Platform getPlatform() const;
    std::string getSystemVersion() const;
    void openURL(const std::string& url);
    void copyTextToClipboard(const std::string& text);

    const std::shared_ptr<KiteEAGLView>& getView() const { return _view; }
    MainLoop* getMainLoop() const { return _mainLoop.get(); }

    static Application* getInstance() { return _instance; }
    static const std::shared_ptr<Scheduler>& getScheduler() { return _scheduler; }

private:
    void createView(int32_t width, int32_t height);

    std::shared_ptr<KiteEAGLView> _view;
    std::shared_ptr<MainLoop> _mainLoop;
    std::unique_ptr<RenderTexture> _renderTexture;
    int32_t _mainFBO = 0;
    uint8_t _scaleDivisor = 1;
    bool _multiTouch = false;
    bool _renderThrough = false;
    Vec2 _viewSize;

    static Application* _instance;
    static std::shared_ptr<Scheduler> _scheduler;
};

}  // namespace kite
