#pragma once

#include <memory>
#include <string>

#include "host/ui/View.h"

namespace kite {

class MediaPlayer;

// The view a video plays in, with its player, how the picture fills it and whether the
// playback controls show.
class PlayerView : public host::View {
public:
    static constexpr const char* kGravityResize = "AVLayerVideoGravityResize";
    static constexpr const char* kGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
    static constexpr const char* kGravityResizeAspect = "AVLayerVideoGravityResizeAspect";

    PlayerView();
    ~PlayerView() override;

    std::string getKind() const override { return "AVPlayerView"; }
    // The video's source, gravity and time.
    void describe(Attributes& attributes) const override;

    const std::shared_ptr<MediaPlayer>& getPlayer() const { return _player; }
    void setPlayer(std::shared_ptr<MediaPlayer> player) { _player = std::move(player); }
    const std::string& getVideoGravity() const { return _videoGravity; }
    void setVideoGravity(const std::string& gravity) { _videoGravity = gravity; }
    bool showsPlaybackControls() const { return _showsPlaybackControls; }
    void setShowsPlaybackControls(bool shows) { _showsPlaybackControls = shows; }

private:
    std::shared_ptr<MediaPlayer> _player;
    std::string _videoGravity = kGravityResizeAspect;
    bool _showsPlaybackControls = true;
};

}  // namespace kite
