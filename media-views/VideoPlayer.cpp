/*
 * Gives script a video player on top of a platform view. Calls from script are checked against the
 * source and visibility kept here and then forwarded; events come back from the view as numbers
 * and are turned into names that select a listener. Drawing a frame into a texture takes two
 * steps: getFrame() fetches the pixels, then pushFrameDataToTexture2D() uploads them. Live players
 * are also kept in a shared list, so that code can visit them.
 */
#include "media-views/VideoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/files/FileUtils.h"
#include "media-views/GLViewAccess.h"
#include "media-views/UIVideoViewWrapperIos.h"
#include "renderer/gfx/PixelLayout.h"
#include "renderer/gfx/Texture2D.h"

namespace kite {

namespace {

// Turns an event number into the key its listener is registered under. The match is exact, so a
// listener for event 2 must use the spelling "stoped". Null marks an unknown number, which
// onPlayEvent ignores.
const char* eventName(int32_t event) {
    switch (event) {
        case 0: return "play";
        case 1: return "pause";
        case 2: return "stoped";
        case 3: return "ended";
        case 4: return "loadedmetadata";
        case 5: return "click";
        case 6: return "suspend";
        default: return nullptr;
    }
}

// Whether the texture takes rows of four bytes per pixel.
bool holdsFourBytesPerPixel(const renderer::Texture2D& texture) {
    // Compressed formats are ruled out first, since they have no rows of separate pixels to match
    // against a frame.
    return !texture.isCompressed() && renderer::bytesPerPixel(texture.getGLFormat(), texture.getGLType()) == 4;
}

std::vector<VideoPlayer*>& livePlayers() {
    // Built on first use, so it is ready whenever the first player is made, whatever the order of
    // static initialisation.
    static std::vector<VideoPlayer*> players;
    return players;
}

}  // namespace

VideoPlayer::VideoPlayer() : _videoView(std::make_unique<UIVideoViewWrapperIos>(this)) {
    livePlayers().push_back(this);
}

VideoPlayer::~VideoPlayer() {
    auto& players = livePlayers();
    // Leaves the list before the view is torn down, so forEachLive no longer finds a player that
    // is partly destroyed.
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    _videoView.reset();
}

void VideoPlayer::forEachLive(const std::function<void(VideoPlayer*)>& visit) {
    // Loops over a copy, because visit may create a player or destroy the one it was given, and
    // either changes the list.
    const std::vector<VideoPlayer*> players = livePlayers();
    for (VideoPlayer* player : players) visit(player);
}

void VideoPlayer::setURL(const std::string& url) {
    if (url.find("://") != std::string::npos) {
        _videoURL = url;
        _videoSource = 1;
    } else {
        _videoURL = FileUtils::getInstance()->fullPathForFilename(url);
        _videoSource = 0;
    }
    _videoView->setURL(_videoSource, _videoURL);
}

void VideoPlayer::play() {
    // Visibility starts out false, so play() has no effect until setVisible(true) has been called.
    if (!_videoURL.empty() && _isVisible) _videoView->play();
}

void VideoPlayer::pause() {
    if (!_videoURL.empty()) _videoView->pause();
}

void VideoPlayer::stop() {
    if (!_videoURL.empty()) _videoView->stop();
}

void VideoPlayer::seekTo(float seconds) {
    if (!_videoURL.empty()) _videoView->seekTo(seconds);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enabled) {
    // Both this flag and the view's own start as false, so skipping an equal value leaves them in
    // step.
    if (_keepAspectRatioEnabled == enabled) return;
    _keepAspectRatioEnabled = enabled;
    _videoView->setKeepRatioEnabled(enabled);
}

void VideoPlayer::setFullScreenEnabled(bool enabled) { _videoView->setFullScreenEnabled(enabled); }

void VideoPlayer::addEventListener(const std::string& name, const EventCallback& callback) {
    // One listener per name: a second registration replaces the first.
    _eventCallbacks[name] = callback;
}

void VideoPlayer::onPlayEvent(int32_t event) {
    const char* name = eventName(event);
    if (name == nullptr) return;
    auto found = _eventCallbacks.find(name);
    // A name may be registered with an empty function, and calling that would throw.
    if (found == _eventCallbacks.end() || !found->second) return;
    // A copy: the listener may replace itself or destroy this player.
    EventCallback callback = found->second;
    callback();
}

void VideoPlayer::setVisible(bool visible) {
    _isVisible = visible;
    // Hiding also pauses the video in the view.
    _videoView->setVisible(visible);
}

void VideoPlayer::setFrame(float x, float y, float width, float height) {
    // Turns pixels into the view's units and drops the fraction: at a scale of 2, 200 becomes 100
    // and 101 becomes 50.
    const double scale = GLViewAccess::getContentScaleFactor();
    _videoView->setFrame(static_cast<int32_t>(x / scale), static_cast<int32_t>(y / scale),
                         static_cast<int32_t>(width / scale), static_cast<int32_t>(height / scale));
}

float VideoPlayer::currentTime() const { return _videoView->currentTime(); }

float VideoPlayer::duration() const { return _videoView->duration(); }

// Keeps a borrowed pointer into the view's buffer, so it is to be fetched again after a new source
// is set.
void VideoPlayer::getFrame() { _pixels = _videoView->getFrame(); }

int32_t VideoPlayer::getFrameWidth() const { return _videoView->getFrameWidth(); }

int32_t VideoPlayer::getFrameHeight() const { return _videoView->getFrameHeight(); }

int32_t VideoPlayer::getVideoTexDataSize() const { return _videoView->getFrameDataSize(); }

void VideoPlayer::setShowRawFrame(bool show) { _videoView->setShowRaw(show); }

// Uploads what the last getFrame() fetched; it does not fetch a picture itself.
void VideoPlayer::pushFrameDataToTexture2D(renderer::Texture2D* texture) const {
    if (texture == nullptr) {
        std::printf("Can't find texture!\n");
        return;
    }
    const int32_t width = _videoView->getFrameWidth();
    const int32_t height = _videoView->getFrameHeight();
    // The pointer alone is not enough: after a failed copy it can still point to an older picture
    // while the sizes are 0.
    if (_pixels == nullptr || width < 1 || height < 1 || !_videoView->copyFinished()) return;
    // A smaller texture or another pixel size would make GL read past the frame or write
    // outside the texture.
    if (texture->getWidth() < width || texture->getHeight() < height || !holdsFourBytesPerPixel(*texture)) {
        std::printf("pushFrameDataToTexture2D: texture %dx%d cannot take a %dx%d frame of 4 bytes per pixel\n",
                    texture->getWidth(), texture->getHeight(), width, height);
        return;
    }
    renderer::Texture::SubImageOption option;
    // The frame's length, so the renderer's check of short uploads lets the frame through.
    option.imageDataLength = static_cast<uint32_t>(_videoView->getFrameDataSize());
    // The frame goes to the texture's origin; in a larger texture the rest keeps its contents. A
    // 640x360 frame covers 640 * 360 * 4 = 921600 bytes.
    option.x = 0;
    option.y = 0;
    option.width = static_cast<uint16_t>(width);
    option.height = static_cast<uint16_t>(height);
    option.imageData = _pixels;
    option.level = 0;
    option.flipY = false;
    option.premultiplyAlpha = false;
    texture->updateSubImage(option);
}

}  // namespace kite
