#include "media-views/MediaPlayerTicker.h"

#include "media-views/MediaPlayer.h"

namespace kite {

void MediaPlayerTicker::onRefresh(host::RunLoop& loop, host::RunLoop::Clock::time_point) {
    std::shared_ptr<MediaPlayer> player = _player.lock();
    if (player == nullptr) return;
    // Back-to-back refreshes stand for a 60 Hz screen.
    const int rate = loop.getRefreshRate() > 0 ? loop.getRefreshRate() : 60;
    player->onRefresh(1.0 / rate);
}

}  // namespace kite
