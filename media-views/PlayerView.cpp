#include "media-views/PlayerView.h"

#include "host/ui/ViewTree.h"
#include "media-views/MediaPlayer.h"

namespace kite {

PlayerView::PlayerView() : host::View(host::Rect{}) {}

PlayerView::~PlayerView() { host::ViewTree::getInstance().forget(this); }

}  // namespace kite
