/*
 * Holds a video's player and display settings and reports them as attributes; without a player the
 * source is empty and the time -1.
 */
#include "media-views/PlayerView.h"

#include "media-views/MediaPlayer.h"

namespace kite {

PlayerView::PlayerView() : host::View(host::Rect{}) {}

PlayerView::~PlayerView() = default;

void PlayerView::describe(Attributes& attributes) const {
    attributes.emplace_back("source", _player ? _player->getSource() : std::string());
    attributes.emplace_back("gravity", _videoGravity);
    attributes.emplace_back("time", _player ? _player->getCurrentTime() : -1.0);
}

}  // namespace kite
