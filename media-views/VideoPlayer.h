#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/Ref.h"

namespace kite {

namespace renderer {
class Texture2D;
}

class UIVideoViewWrapperIos;

// A video in a platform view directly below the GL view, driven by script. It keeps the
// source, the visibility and aspect-ratio flags and the event listeners, and forwards the
// rest to its platform view. Main thread only.
class VideoPlayer : public Ref {
public:
    using EventCallback = std::function<void()>;

    enum class EventType : int32_t {
        PLAYING = 0,
        PAUSED = 1,
        STOPPED = 2,
        COMPLETED = 3,
        META_LOADED = 4,
        CLICKED = 5,
        READY_TO_PLAY = 6,
    };

    VideoPlayer();
    ~VideoPlayer() override;

    virtual void setURL(const std::string& url);
    virtual void play();
    virtual void pause();
    virtual void stop();
    virtual void seekTo(float seconds);
    virtual void setKeepAspectRatioEnabled(bool enabled);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual void addEventListener(const std::string& name, const EventCallback& callback);
    virtual void onPlayEvent(int32_t event);
    virtual void setVisible(bool visible);
    virtual void setFrame(float x, float y, float width, float height);

    float currentTime() const;
    float duration() const;
    void getFrame();
    int32_t getFrameWidth() const;
    int32_t getFrameHeight() const;
    int32_t getVideoTexDataSize() const;
    int32_t getFrameChannel() const { return 7; }
    void setShowRawFrame(bool show);
    void pushFrameDataToTexture2D(renderer::Texture2D* texture) const;
    void update() {}

    // Drops every listener (their functions belong to a script machine that ends).
    void clearEventListeners() { _eventCallbacks.clear(); }
    bool hasEventListener(const std::string& name) const {
        auto found = _eventCallbacks.find(name);
        return found != _eventCallbacks.end() && static_cast<bool>(found->second);
    }
    // Every player not yet destroyed, oldest first.
    static void forEachLive(const std::function<void(VideoPlayer*)>& visit);
    const std::string& getSource() const { return _videoURL; }
    UIVideoViewWrapperIos* getPlatformView() const { return _videoView.get(); }

private:
    bool _isVisible = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoURL;
    int32_t _videoSource = 0;
    std::map<std::string, EventCallback> _eventCallbacks;
    std::unique_ptr<UIVideoViewWrapperIos> _videoView;
    uint8_t* _pixels = nullptr;
};

}  // namespace kite
