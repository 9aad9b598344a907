#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media-views/VideoFrame.h"

namespace kite {

class MediaPlayer;
class PlayerView;
class VideoPlayer;

// The platform side of a video player: the player view and its media player, their place
// below the GL view, the playback state, and the copy of the current picture.
class UIVideoViewWrapperIos {
public:
    enum State : int64_t { kInitial = 0, kPaused = 1, kStopped = 2, kPlaying = 3, kCompleted = 4 };

    explicit UIVideoViewWrapperIos(VideoPlayer* owner);
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    void setFrame(int32_t left, int32_t top, int32_t width, int32_t height);
    uint8_t* getFrame();
    bool copyFinished() const { return _finishCopy; }
    int32_t getFrameWidth() const { return _frameWidth; }
    int32_t getFrameHeight() const { return _frameHeight; }
    int32_t getFrameDataSize() const { return _frameDataSize; }
    int32_t getBitCount() const { return _frameBitCount; }
    void setShowRaw(bool show);
    void setFullScreenEnabled(bool) {}
    bool isFullScreenEnabled() const { return false; }
    bool isPlaying() const;
    void setURL(int32_t sourceKind, const std::string& source);
    void seekTo(float seconds);
    float currentTime() const;
    float duration() const;
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void play();
    void pause();
    void resume();
    void stop();

    int64_t getState() const { return _state; }
    const std::shared_ptr<PlayerView>& playerController() const { return _playerController; }

private:
    void initPlayerController();
    void clearBuffers();
    void cleanup();
    void registerPlayerEventListener();
    void removePlayerEventListener();
    void videoFinished();
    void observeStatus(int status);
    void addPlayerControllerSubView();
    void raise(int32_t event);
    MediaPlayer* player() const;

    int32_t _left = 0;
    int32_t _top = 0;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _keepRatioEnabled = false;
    int64_t _state = kInitial;
    VideoPlayer* _videoPlayer = nullptr;
    int32_t _frameWidth = 0;
    int32_t _frameHeight = 0;
    int32_t _frameDataSize = 0;
    int32_t _frameBitCount = 1;
    // The copy buffer; its size follows the frames copied into it.
    std::vector<uint8_t> _videoPixels;
    bool _hasPixelBuffer = false;
    bool _finishCopy = false;
    std::shared_ptr<PlayerView> _playerController;
    VideoFrame _decoded;
    // Gone with the wrapper: a listener that destroys the player ends an event sequence.
    std::shared_ptr<bool> _alive;
};

}  // namespace kite
