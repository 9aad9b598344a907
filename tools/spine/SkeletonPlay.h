#pragma once

#include <string>

namespace spine {
class SkeletonData;
}

namespace kite {
namespace spinetool {

// Plays a sequence of animation-state commands for a number of 1/60 s frames and dumps,
// per frame, every bone's matrix, every slot's colours, attachment and deform, the draw
// order and the events heard. The sequence is ';'-separated commands, each optionally
// timed "+SECONDS" after the one before:
//   TRACK:ANIMATION[:loop] [mix=S] [alpha=A] [hold] [additive] [end=S] [scale=T]   set an animation
//   add TRACK:ANIMATION[:loop] [delay=S] [mix=S] ...                    queue one
//   empty TRACK [mix=S]     add-empty TRACK [mix=S] [delay=S]     empties [mix=S]
//   clear [TRACK]           defaultMix=S          mix FROM TO S
//   speed T (the state's time scale)    seek TRACK S (the current entry's track time)
//   delta S (the frame step from this frame on)
bool runPlay(spine::SkeletonData& data, const std::string& sequence, int frames, std::string& text, std::string& error);

}  // namespace spinetool
}  // namespace kite
