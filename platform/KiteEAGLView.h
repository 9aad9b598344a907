#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/View.h"
#include "platform/TouchEvent.h"

namespace kite {

class GLSurface;

// The view that owns the OpenGL ES context and the framebuffer the engine draws into.
// There is no window framebuffer to draw into directly (a headless surface has none),
// so the view draws into a framebuffer object of its own and presents by copying it to
// the window, when there is one. It also turns touches into touch events for script,
// one of ten slots per finger.
class KiteEAGLView : public host::View {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr uint32_t kGLDepth24 = 0x81A6;
    static constexpr uint32_t kGLDepth24Stencil8 = 0x88F0;
    static constexpr uint32_t kGLDepthStencil = 0x84F9;
    static constexpr uint32_t kGLRGB565 = 0x8D62;
    static constexpr uint32_t kGLRGBA8 = 0x8058;

    static std::shared_ptr<KiteEAGLView> viewWithFrame(const host::Rect& frame, const std::string& pixelFormat,
                                                       uint32_t depthFormat, bool preserveBackbuffer,
                                                       GLSurface* sharegroup, bool multiSampling,
                                                       uint32_t numberOfSamples);
    KiteEAGLView(const host::Rect& frame, const std::string& pixelFormat, uint32_t depthFormat,
                 bool preserveBackbuffer, GLSurface* sharegroup, bool multiSampling, uint32_t numberOfSamples);
    ~KiteEAGLView() override;
    std::string getClassName() const override { return "KiteEAGLView"; }

    bool isReady() const { return _isReady; }
    GLSurface* getContext() const { return _context.get(); }
    void setPreventTouchEvent(bool prevent) { _needToPreventTouch = prevent; }
    // What a touch does while touches are prevented: the text-input box completes and hides.
    void setPreventedTouchHandler(std::function<void()> handler) { _preventedTouchHandler = std::move(handler); }

    void swapBuffers();
    void layoutSubviews() override;

    bool setupGLContext();
    bool createFrameBuffer();
    bool createAndAttachColorBuffer();
    bool createAndAttachDepthBuffer();

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

    uint32_t getDefaultFramebuffer() const { return _defaultFramebuffer; }
    uint32_t getPixelFormat() const { return _pixelformat; }
    uint32_t getDepthFormat() const { return _depthFormat; }
    bool isMultisampling() const { return _multisampling; }
    uint32_t getTouchIds() const { return _touchIds; }
    // The drawable's size in pixels, as last laid out.
    int getBackingWidth() const { return _backingWidth; }
    int getBackingHeight() const { return _backingHeight; }
    // RGBA8 rows, bottom-up, of the frame last presented; empty while not ready.
    std::vector<uint8_t> readPresentedPixels();
    // Hands the last presented frame to the screen's last-frame handler, once.
    void reportLastFrame();

private:
    void checkGLError(const char* method, int line) const;
    bool allocateColorStorage();
    void attachDepthBuffer(uint32_t renderbuffer);
    void dispatchTouches(const TouchSet& touches, uint8_t type, bool freeSlots);
    void deleteGLObjects();

    std::unique_ptr<GLSurface> _context;
    uint32_t _defaultFramebuffer = 0;
    uint32_t _defaultColorBuffer = 0;
    uint32_t _defaultDepthBuffer = 0;
    bool _multisampling = false;
    int32_t _requestedSamples = 0;
    uint32_t _msaaFramebuffer = 0;
    uint32_t _msaaColorBuffer = 0;
    uint32_t _msaaDepthBuffer = 0;
    std::string _pixelformatString;
    uint32_t _pixelformat = kGLRGB565;
    uint32_t _depthFormat = 0;
    bool _preserveBackbuffer = false;
    bool _discardFramebufferSupported = true;
    GLSurface* _sharegroup = nullptr;
    uint32_t _touchIds = 0;
    std::array<host::Touch*, kMaxTouches> _touches{};
    bool _isReady = false;
    bool _needToPreventTouch = false;
    std::function<void()> _preventedTouchHandler;
    bool _lastFrameReported = false;
    int _backingWidth = 0;
    int _backingHeight = 0;
};

}  // namespace kite
