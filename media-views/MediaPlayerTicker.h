#pragma once

#include <memory>

#include "host/app/RunLoop.h"

namespace kite {

class MediaPlayer;

// The display link of one media player: every refresh of the main run loop steps it.
class MediaPlayerTicker : public host::RefreshTarget {
public:
    explicit MediaPlayerTicker(std::weak_ptr<MediaPlayer> player) : _player(std::move(player)) {}
    void onRefresh(host::RunLoop& loop, host::RunLoop::Clock::time_point when) override;

private:
    std::weak_ptr<MediaPlayer> _player;
};

}  // namespace kite
