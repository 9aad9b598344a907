#pragma once

namespace spine {
class SkeletonData;
}

namespace kite {
namespace fuzz {

// What a game does with skeleton data once read: poses it, plays each animation for a few
// frames and computes every attachment's world vertices, as drawing reads them. Damaged
// data that a reader lets through shows here.
void playEveryAnimation(spine::SkeletonData& data);

}  // namespace fuzz
}  // namespace kite
