/*
 * Draws the engine's frames into a framebuffer object, presents them, and turns fingers into
 * slot-numbered touch events. Construction makes the context and names the buffers, which have no
 * storage until layoutSubviews sizes them from the bounds and the content scale; that layout also
 * decides whether the view is ready. Each frame, swapBuffers resolves multisampling, drops depth,
 * copies to the window if there is one, and binds the drawing framebuffer again. A beginning touch
 * takes the lowest free slot, moves look it up, and an end or cancel frees it.
 */
#include "platform/KiteEAGLView.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "host/app/HostApplication.h"
#include "host/app/RunOutcome.h"
#include "host/app/SystemLog.h"
#include "host/device/Screen.h"
#include "host/gl/GLSurface.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "platform/ViewOverlay.h"

namespace kite {

using host::systemLog;

namespace {

constexpr const char* kSwapBuffersName = "-[KiteEAGLView swapBuffers]";
constexpr const char* kLayoutName = "-[KiteEAGLView layoutSubviews]";
constexpr const char* kColorBufferName = "-[KiteEAGLView createAndAttachColorBuffer]";
constexpr const char* kDepthBufferName = "-[KiteEAGLView createAndAttachDepthBuffer]";

// Only records the failure; each caller decides for itself whether to go on.
void reportNoDrawable(const std::string& message) {
    host::RunOutcome::getShared().report(host::RunOutcome::Failure::NoDrawable, message);
}

// Only the two packed formats carry stencil bits. Attaching a depth-only format such as kGLDepth24
// to the stencil point would make the framebuffer incomplete.
bool attachesStencil(uint32_t depthFormat) {
    return depthFormat == KiteEAGLView::kGLDepth24Stencil8 || depthFormat == KiteEAGLView::kGLDepthStencil;
}

}  // namespace

std::shared_ptr<KiteEAGLView> KiteEAGLView::viewWithFrame(const host::Rect& frame, const std::string& pixelFormat,
                                                          uint32_t depthFormat, bool preserveBackbuffer,
                                                          GLSurface* sharegroup, bool multiSampling,
                                                          uint32_t numberOfSamples) {
    return std::make_shared<KiteEAGLView>(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup,
                                          multiSampling, numberOfSamples);
}

// Only the exact string "RGB565" selects 16-bit colour; any other string gives RGBA8.
KiteEAGLView::KiteEAGLView(const host::Rect& frame, const std::string& pixelFormat, uint32_t depthFormat,
                           bool preserveBackbuffer, GLSurface* sharegroup, bool multiSampling,
                           uint32_t numberOfSamples)
    : View(frame),
      _multisampling(multiSampling),
      _requestedSamples(static_cast<int32_t>(numberOfSamples)),
      _pixelformatString(pixelFormat),
      _pixelformat(pixelFormat == "RGB565" ? kGLRGB565 : kGLRGBA8),
      _depthFormat(depthFormat),
      _preserveBackbuffer(preserveBackbuffer),
      _sharegroup(sharegroup) {
    // Must come before setupGLContext, which multiplies the bounds by this scale to size the
    // context.
    setContentScaleFactor(host::Screen::getMain().getScale());
    setupGLContext();
}

KiteEAGLView::~KiteEAGLView() {
    // Reported first, because reading the pixels needs the context and the framebuffer that are
    // torn down next.
    reportLastFrame();
    // GL deletes act on whichever context is current, so they are skipped when this view's context
    // cannot be made current.
    if (_context && _context->makeCurrent()) {
        deleteGLObjects();
        _context->releaseCurrent();
    }
    _context.reset();
}

// Delivers at most once. While the view is not ready or no handler is set, the flag stays clear
// and a later call can still deliver. The flag is set before the handler runs, so a call made from
// inside the handler does nothing.
void KiteEAGLView::reportLastFrame() {
    if (_lastFrameReported || !_isReady) return;
    const host::Screen::LastFrameHandler& handler = host::Screen::getMain().getLastFrameHandler();
    if (!handler) return;
    _lastFrameReported = true;
    handler(_backingWidth, _backingHeight, readPresentedPixels());
}

// The view's context must be current. An id of 0 means the object was never made; setting the ids
// back to 0 afterwards makes a second call delete none of them again.
void KiteEAGLView::deleteGLObjects() {
    const GLuint renderbuffers[] = {_defaultColorBuffer, _defaultDepthBuffer, _msaaColorBuffer, _msaaDepthBuffer};
    for (GLuint renderbuffer : renderbuffers) {
        if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
    }
    const GLuint framebuffers[] = {_defaultFramebuffer, _msaaFramebuffer};
    for (GLuint framebuffer : framebuffers) {
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    }
    _defaultColorBuffer = _defaultDepthBuffer = _msaaColorBuffer = _msaaDepthBuffer = 0;
    _defaultFramebuffer = _msaaFramebuffer = 0;
    // Its GL objects live in this view's context.
    ViewOverlay::getShared().release();
}

// Returns true once the context is current, even if a buffer below could not be made. Points
// become pixels here: bounds of 375 x 667 at scale 2 ask for 750 x 1334. Bounds of zero size still
// ask for 1 x 1, so a view can be created before it has a size.
bool KiteEAGLView::setupGLContext() {
    setOpaque(true);
    GLSurface::Options options;
    options.mode = host::Screen::getMain().isWindowed() ? GLSurface::Mode::Window : GLSurface::Mode::Headless;
    options.width = std::max(1, static_cast<int>(getBounds().size.width * getContentScaleFactor()));
    options.height = std::max(1, static_cast<int>(getBounds().size.height * getContentScaleFactor()));
    options.title = "Kite";
    _context = GLSurface::create(options);
    if (!_context || !_context->makeCurrent()) {
        systemLog("Can not crate GL context.");
        reportNoDrawable("no OpenGL ES context could be made");
        _context.reset();
        return false;
    }
    // A window was asked for but a headless surface came back. The failure is reported, yet set-up
    // goes on: swapBuffers asks the context itself whether there is a window.
    if (options.mode == GLSurface::Mode::Window && _context->isHeadless()) {
        reportNoDrawable("the window could not be opened");
    }
    // The depth result is ignored, since a depth format of 0 makes that step return false in
    // normal use.
    if (createFrameBuffer() && createAndAttachColorBuffer()) createAndAttachDepthBuffer();
    return true;
}

bool KiteEAGLView::createFrameBuffer() {
    if (!_context) return false;
    glGenFramebuffers(1, &_defaultFramebuffer);
    if (_defaultFramebuffer == 0) {
        systemLog("Can not create default frame buffer.");
        return false;
    }
    if (_multisampling) {
        glGenFramebuffers(1, &_msaaFramebuffer);
        if (_msaaFramebuffer == 0) {
            systemLog("Can not create multi sampling frame buffer");
            // Falls back to plain drawing. Later steps test this flag to choose the framebuffer,
            // so leaving it set would make them bind framebuffer 0.
            _multisampling = false;
        }
    }
    return true;
}

// Attaches renderbuffers that have no storage yet. The attachment refers to the object, not its
// storage, so layoutSubviews can allocate again at every new size without attaching again.
bool KiteEAGLView::createAndAttachColorBuffer() {
    if (_defaultFramebuffer == 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    glGenRenderbuffers(1, &_defaultColorBuffer);
    if (_defaultColorBuffer == 0) {
        systemLog("Can not create default color buffer.");
        return false;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, _defaultColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _defaultColorBuffer);
    if (_multisampling && _msaaFramebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        glGenRenderbuffers(1, &_msaaColorBuffer);
        if (_msaaColorBuffer == 0) {
            systemLog("Can not create multi sampling color buffer.");
        } else {
            glBindRenderbuffer(GL_RENDERBUFFER, _msaaColorBuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColorBuffer);
        }
    }
    checkGLError(kColorBufferName, __LINE__);
    return true;
}

// Works on whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds the target first.
void KiteEAGLView::attachDepthBuffer(uint32_t renderbuffer) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    if (attachesStencil(_depthFormat)) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    }
}

// False with a depth format of 0 means no depth buffer was wanted. If only the multisampled buffer
// fails, the result is still true, because the default one is attached by then.
bool KiteEAGLView::createAndAttachDepthBuffer() {
    if (_defaultFramebuffer == 0 || _depthFormat == 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    glGenRenderbuffers(1, &_defaultDepthBuffer);
    if (_defaultDepthBuffer == 0) {
        systemLog("Can not create default depth buffer.");
        return false;
    }
    attachDepthBuffer(_defaultDepthBuffer);
    if (_multisampling && _msaaFramebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        glGenRenderbuffers(1, &_msaaDepthBuffer);
        if (_msaaDepthBuffer == 0) {
            systemLog("Can not create multi sampling depth buffer.");
            return true;
        }
        attachDepthBuffer(_msaaDepthBuffer);
    }
    checkGLError(kDepthBufferName, __LINE__);
    return true;
}

// The default colour renderbuffer must be bound. Fractions of a pixel are cut off: 320.5 points at
// scale 3 are 961.5, which gives 961. Unlike in setupGLContext, a size of zero is a failure here.
// The backing size changes only on success, so it keeps describing the last storage that was
// allocated.
bool KiteEAGLView::allocateColorStorage() {
    const int width = static_cast<int>(getBounds().size.width * getContentScaleFactor());
    const int height = static_cast<int>(getBounds().size.height * getContentScaleFactor());
    if (width <= 0 || height <= 0) return false;
    // GL keeps errors until they are read. Draining old ones first means the check after the
    // allocation can only see an error from that call.
    while (glGetError() != GL_NO_ERROR) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, _pixelformat, width, height);
    if (glGetError() != GL_NO_ERROR) return false;
    _backingWidth = width;
    _backingHeight = height;
    return true;
}

// Gives every buffer storage for the current bounds and sets readiness. Colour goes first, because
// it sets the backing size that the depth and multisampled buffers are then given. In the
// background it returns before any GL call.
void KiteEAGLView::layoutSubviews() {
    if (host::HostApplication::getShared().getState() == host::HostApplication::State::Background) return;
    if (!_context || !_context->makeCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    if (_defaultColorBuffer != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, _defaultColorBuffer);
        if (!allocateColorStorage()) {
            systemLog("failed to call context");
            reportNoDrawable("no drawable of " + std::to_string(static_cast<long long>(getBounds().size.width)) + "x" +
                             std::to_string(static_cast<long long>(getBounds().size.height)) + " points at scale " +
                             std::to_string(getContentScaleFactor()));
            return;
        }
    }
    if (_defaultDepthBuffer != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, _defaultDepthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, _depthFormat, _backingWidth, _backingHeight);
    }
    // Both multisampled buffers get the same sample request, as attachments with differing sample
    // counts make a framebuffer incomplete. This framebuffer stays bound, so the status check
    // below tests the one that will be drawn into.
    if (_multisampling) {
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        if (_msaaColorBuffer != 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, _msaaColorBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _requestedSamples, _pixelformat, _backingWidth,
                                             _backingHeight);
        }
        if (_msaaDepthBuffer != 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, _msaaDepthBuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _requestedSamples, _depthFormat, _backingWidth,
                                             _backingHeight);
        }
    } else {
        // The depth step may have left its own renderbuffer bound, so colour is bound again.
        glBindRenderbuffer(GL_RENDERBUFFER, _defaultColorBuffer);
    }
    // This only logs. Readiness rests on the framebuffer status alone.
    checkGLError(kLayoutName, __LINE__);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        systemLog("Failed to make complete framebuffer object 0x%X", status);
        reportNoDrawable("the drawable's framebuffer is incomplete");
        // Drawing into an incomplete framebuffer shows nothing, so start-up keeps
        // waiting for a layout that completes it.
        _isReady = false;
        return;
    }
    _isReady = true;
}

// Does not make the context current itself; MainLoop::doCaller does that at the start of the
// frame.
void KiteEAGLView::swapBuffers() {
    if (!_context) return;
    if (_multisampling) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _defaultFramebuffer);
        // Resolves the samples into the default framebuffer. GL requires equal source and target
        // rectangles when the source is multisampled, so scaling to the window is left to the
        // second blit. Headless views need this step too, since readPresentedPixels reads the
        // resolved copy.
        glBlitFramebuffer(0, 0, _backingWidth, _backingHeight, 0, 0, _backingWidth, _backingHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        checkGLError(kSwapBuffersName, __LINE__);
    }
    // Tells the driver which contents need not be kept. After the resolve, the multisampled colour
    // and depth are both finished with, and the read binding still points at them. Without
    // multisampling only depth is dropped, because the colour is still to be copied and may be
    // read back.
    if (_discardFramebufferSupported) {
        if (_multisampling) {
            GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, _depthFormat != 0 ? 2 : 1, attachments);
        } else if (_depthFormat != 0) {
            GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
            glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, attachments);
        }
        checkGLError(kSwapBuffersName, __LINE__);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, _defaultColorBuffer);
    bool presented = true;
    if (!_context->isHeadless()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _defaultFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The window may differ in size from the backing store, so this copy stretches: 750 x 1334
        // fills a window of 375 x 667 at half size.
        glBlitFramebuffer(0, 0, _backingWidth, _backingHeight, 0, 0, _context->getWidth(), _context->getHeight(),
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // The SDK's screens lie over the game in the window only: the game's own frame
        // (what screenshots read) stays the game's.
        ViewOverlay::getShared().drawOver(0, _context->getWidth(), _context->getHeight());
        presented = _context->present();
    } else {
        // Nothing is presented without a window, so the flush is what sends the frame's commands
        // on to GL.
        glFlush();
    }
    if (!presented) fprintf(stdout, "kite: Failed to swap renderbuffer in %s\n", kSwapBuffersName);
    // The next frame draws into whatever is bound here. Without this, a windowed view would go on
    // drawing into the window's framebuffer 0 instead of its own.
    glBindFramebuffer(GL_FRAMEBUFFER, _multisampling ? _msaaFramebuffer : _defaultFramebuffer);
}

// Reads the single-sampled framebuffer, as GL does not allow pixels to be read from a multisampled
// one. The earlier read binding is put back, so a call in the middle of a frame does not disturb
// it.
std::vector<uint8_t> KiteEAGLView::readPresentedPixels() {
    if (!_isReady || !_context || !_context->makeCurrent()) return {};
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _defaultFramebuffer);
    std::vector<uint8_t> pixels = _context->readPixels(0, 0, _backingWidth, _backingHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

// Reading the error also clears it, so a later check does not report it again. It is only printed,
// and the caller carries on.
void KiteEAGLView::checkGLError(const char* method, int line) const {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    fprintf(stdout, "OpenGL error 0x%04X in %s %d\n", error, method, line);
}

// Seats each new finger in the lowest free slot, which is its id in script: with _touchIds at
// binary 101 the next finger gets slot 1, making 111. While touches are prevented no finger is
// seated, so the later moves and ends of those fingers match no slot and are not sent.
void KiteEAGLView::touchesBegan(const TouchSet& touches) {
    if (_needToPreventTouch) {
        if (_preventedTouchHandler) _preventedTouchHandler();
        return;
    }
    TouchEvent event;
    event.type = TouchEvent::Type::BEGAN;
    // Kept so that a set that does not fit can be undone as a whole.
    const uint32_t idsBefore = _touchIds;
    const auto slotsBefore = _touches;
    // Locations are divided by the same divisor MainLoop applies to window.innerWidth, so touches
    // and window size share one unit: x = 300 with divisor 2 is sent as 150.
    const float divisor = Application::getInstance() != nullptr ? Application::getInstance()->getScaleDivisor() : 1;
    for (host::Touch* touch : touches) {
        int slot = 0;
        while (slot < kMaxTouches && (_touchIds & (1u << slot)) != 0) ++slot;
        if (slot == kMaxTouches) {
            // The whole event is dropped, so the fingers it seated must not keep their
            // slots: no end or cancel would ever arrive for them in script.
            _touchIds = idsBefore;
            _touches = slotsBefore;
            return;
        }
        _touchIds |= 1u << slot;
        _touches[slot] = touch;
        const host::Point location = touch->locationInView();
        event.touches.push_back(TouchInfo{static_cast<float>(location.x) / divisor,
                                          static_cast<float>(location.y) / divisor, slot});
    }
    if (!event.touches.empty()) EventDispatcher::dispatchTouchEvent(event);
}

// Finds fingers by comparing pointers with the seated ones. A touch that was never seated is
// skipped, and if none match no event is sent.
void KiteEAGLView::dispatchTouches(const TouchSet& touches, uint8_t type, bool freeSlots) {
    TouchEvent event;
    event.type = type;
    const float divisor = Application::getInstance() != nullptr ? Application::getInstance()->getScaleDivisor() : 1;
    for (host::Touch* touch : touches) {
        for (int slot = 0; slot < kMaxTouches; ++slot) {
            if (_touches[slot] != touch) continue;
            const host::Point location = touch->locationInView();
            event.touches.push_back(TouchInfo{static_cast<float>(location.x) / divisor,
                                              static_cast<float>(location.y) / divisor, slot});
            // Freed before the event goes out, so getTouchIds already shows the slot as free while
            // script handles it. Freeing slot 1 turns binary 111 into 101, and the next finger
            // takes slot 1 again.
            if (freeSlots) {
                _touches[slot] = nullptr;
                _touchIds &= ~(1u << slot);
            }
        }
    }
    if (!event.touches.empty()) EventDispatcher::dispatchTouchEvent(event);
}

// A moving finger keeps its slot, so script sees one id from its beginning to its end or cancel.
void KiteEAGLView::touchesMoved(const TouchSet& touches) { dispatchTouches(touches, TouchEvent::Type::MOVED, false); }

void KiteEAGLView::touchesEnded(const TouchSet& touches) { dispatchTouches(touches, TouchEvent::Type::ENDED, true); }

void KiteEAGLView::touchesCancelled(const TouchSet& touches) {
    dispatchTouches(touches, TouchEvent::Type::CANCELLED, true);
}

}  // namespace kite
