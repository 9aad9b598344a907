/*
 * Keeps a player view and its media player going for one VideoPlayer. Setting a source tears down
 * the old view, builds a fresh one, attaches a media player and hooks its observers. Those
 * observers and the playback methods update the state first and then report a numeric event to the
 * owner. When the media becomes ready, the view is placed under the GL view. Pictures are copied
 * on request into a buffer that stays here, and callers get a bare pointer into it.
 */
#include "media-views/UIVideoViewWrapperIos.h"

#include <algorithm>
#include <cstring>

#include "host/app/SystemLog.h"
#include "media-views/GLViewAccess.h"
#include "media-views/MediaPlayer.h"
#include "media-views/PlayerView.h"
#include "media-views/VideoPlayer.h"

namespace kite {

// The owner is stored after the view is set up; until then the pointer is null and raise() does
// nothing.
UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* owner) : _alive(std::make_shared<bool>(true)) {
    initPlayerController();
    _videoPlayer = owner;
}

// The owner is cleared before cleanup() because cleanup() calls stop(), which would otherwise
// raise event 2 on a VideoPlayer that is itself being destroyed.
UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    _videoPixels.clear();
    _videoPlayer = nullptr;
    cleanup();
}

// Null until setURL has given the view a player, so callers test the result. The pointer is
// borrowed; the view keeps ownership.
MediaPlayer* UIVideoViewWrapperIos::player() const {
    return _playerController == nullptr ? nullptr : _playerController->getPlayer().get();
}

void UIVideoViewWrapperIos::raise(int32_t event) {
    if (_videoPlayer != nullptr) _videoPlayer->onPlayEvent(event);
}

// Runs again for a new source. The stored frame and aspect setting are put on the new view, so
// they survive the change, while state and picture data start over.
void UIVideoViewWrapperIos::initPlayerController() {
    _playerController = std::make_shared<PlayerView>();
    _playerController->setFrame(host::Rect{{double(_left), double(_top)}, {double(_width), double(_height)}});
    setKeepRatioEnabled(_keepRatioEnabled);
    _playerController->setShowsPlaybackControls(false);
    _state = kInitial;
    _frameWidth = 0;
    _frameHeight = 0;
    _frameDataSize = 0;
    _frameBitCount = 1;
    _videoPixels.clear();
    _hasPixelBuffer = false;
    _finishCopy = false;
    setShowRaw(true);
}

void UIVideoViewWrapperIos::setFrame(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left == _left && top == _top && width == _width && height == _height) return;
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    _playerController->setFrame(host::Rect{{double(left), double(top)}, {double(width), double(height)}});
}

// Copies the picture at the current playback time. When no picture can be had, the sizes drop to 0
// but the last copy, if there is one, is still returned, so callers must check the width and
// height before using the pointer. The pointer holds until the buffer is resized or cleared.
uint8_t* UIVideoViewWrapperIos::getFrame() {
    MediaPlayer* media = player();
    _frameBitCount = 4;
    const double time = media == nullptr ? 0.0 : media->getCurrentTime();
    if (media == nullptr || !media->copyFrame(time, _decoded)) {
        _frameWidth = 0;
        _frameHeight = 0;
        _frameDataSize = 0;
        return _hasPixelBuffer ? _videoPixels.data() : nullptr;
    }
    _frameHeight = _decoded.height;
    _frameWidth = _decoded.width;
    _frameDataSize = static_cast<int32_t>(_decoded.pixels.size());
    if (_frameWidth < 1 || _frameHeight < 1) return _hasPixelBuffer ? _videoPixels.data() : nullptr;
    // The buffer follows the frame: a stream that changes its size never writes past it.
    if (_videoPixels.size() != _decoded.pixels.size()) _videoPixels.assign(_decoded.pixels.size(), 0);
    _hasPixelBuffer = true;
    std::memcpy(_videoPixels.data(), _decoded.pixels.data(), _videoPixels.size());
    _finishCopy = true;
    return _videoPixels.data();
}

void UIVideoViewWrapperIos::setShowRaw(bool show) {
    _playerController->setAlpha(show ? 1.0 : 0.0);
}

// Asks the player for its rate instead of reading _state, so the answer follows the media itself.
bool UIVideoViewWrapperIos::isPlaying() const {
    MediaPlayer* media = player();
    return media != nullptr && media->getRate() != 0.0f;
}

void UIVideoViewWrapperIos::setURL(int32_t sourceKind, const std::string& source) {
    // The old source goes first: cleanup() stops it, which can raise event 2 to the owner, and
    // drops its view. The new view must exist before a player can be set on it.
    clearBuffers();
    cleanup();
    initPlayerController();
    // File paths and URLs both go to the decoder as they are; a file URL's scheme is
    // taken off so that "file://" names the same file as its path.
    std::string location = source;
    if (sourceKind == 1 && location.rfind("file://", 0) == 0) location = location.substr(7);
    _playerController->setPlayer(MediaPlayer::create(location));
    registerPlayerEventListener();
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    MediaPlayer* media = player();
    if (media == nullptr) return;
    // Whole units of 1/600 s, as the device's media timescale keeps them.
    const int64_t units = static_cast<int64_t>(seconds * 600);
    media->seekTo(static_cast<double>(units) / 600.0);
}

// -1 stands for no media, which keeps it apart from a real position of 0.
float UIVideoViewWrapperIos::currentTime() const {
    MediaPlayer* media = player();
    return media == nullptr ? -1.0f : static_cast<float>(media->getCurrentTime());
}

float UIVideoViewWrapperIos::duration() const {
    MediaPlayer* media = player();
    return media == nullptr ? -1.0f : static_cast<float>(media->getDuration());
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    _playerController->setHidden(!visible);
    // Hiding pauses the video; showing it again does not start it, that takes resume() or play().
    if (!visible) pause();
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatioEnabled = enabled;
    _playerController->setVideoGravity(enabled ? PlayerView::kGravityResizeAspectFill : PlayerView::kGravityResize);
}

void UIVideoViewWrapperIos::play() {
    MediaPlayer* media = player();
    if (media == nullptr || isPlaying()) return;
    media->play();
    _state = kPlaying;
    raise(0);
}

void UIVideoViewWrapperIos::pause() {
    if (!isPlaying()) return;
    player()->pause();
    _state = kPaused;
    raise(1);
}

void UIVideoViewWrapperIos::resume() {
    // Continues from a pause and nothing else: a stopped, completed or fresh video stays as it is.
    if (player() != nullptr && _state == kPaused) play();
}

void UIVideoViewWrapperIos::stop() {
    MediaPlayer* media = player();
    // The state check makes a second stop() silent, so the owner hears event 2 once per stop. A
    // later play() starts from the beginning because of the seek to 0.
    if (media == nullptr || _state == kStopped) return;
    media->seekTo(0.0);
    media->pause();
    _state = kStopped;
    raise(2);
}

void UIVideoViewWrapperIos::clearBuffers() {
    _videoPixels.clear();
    _hasPixelBuffer = false;
}

void UIVideoViewWrapperIos::cleanup() {
    if (_playerController == nullptr) return;
    // stop() and the removal of the observers both reach the player through the view, so they come
    // before the view is released. Afterwards the view pointer is null until
    // initPlayerController() runs.
    stop();
    removePlayerEventListener();
    _playerController->removeFromSuperview();
    _playerController.reset();
}

void UIVideoViewWrapperIos::registerPlayerEventListener() {
    MediaPlayer* media = player();
    if (media == nullptr) return;
    // Both observers capture a bare this, so they must be taken off before the wrapper goes;
    // cleanup() does that.
    media->setEndObserver([this] { videoFinished(); });
    media->setStatusObserver([this](MediaPlayer::Status status) { observeStatus(static_cast<int>(status)); });
}

void UIVideoViewWrapperIos::removePlayerEventListener() {
    MediaPlayer* media = player();
    if (media == nullptr) return;
    media->setEndObserver(nullptr);
    media->setStatusObserver(nullptr);
}

void UIVideoViewWrapperIos::videoFinished() {
    if (_videoPlayer == nullptr) return;
    // The listener may destroy this player: everything else is done before it runs.
    _state = kCompleted;
    player()->seekTo(0.0);
    raise(3);
}

void UIVideoViewWrapperIos::observeStatus(int status) {
    if (status == static_cast<int>(MediaPlayer::Status::ReadyToPlay)) {
        addPlayerControllerSubView();
        // The listener for event 4 may destroy the wrapper. The weak pointer is a local, so it can
        // still be tested then, and event 6 is skipped if _alive has gone.
        std::weak_ptr<bool> alive = _alive;
        raise(4);
        if (!alive.expired()) raise(6);
    } else if (status == static_cast<int>(MediaPlayer::Status::Failed)) {
        host::systemLog("Failed to load video");
    }
}

void UIVideoViewWrapperIos::addPlayerControllerSubView() {
    std::shared_ptr<host::View> glView = GLViewAccess::getView();
    host::View* superview = glView != nullptr ? glView->getSuperview() : nullptr;
    if (superview == nullptr) return;
    const auto& siblings = superview->getSubviews();
    const auto at = std::find(siblings.begin(), siblings.end(), glView);
    // Taking the GL view's own index puts the player just before it: with [a, gl] the index is 1
    // and the result is [a, player, gl].
    superview->insertSubview(_playerController, static_cast<size_t>(at - siblings.begin()));
}

}  // namespace kite
