#pragma once

#include "host/ui/Geometry.h"

namespace kite {
namespace sdk {

// The device facts the user centre lays itself out by: the window's safe-area insets, the
// status bar's orientation, and where the account cards open over the panel.
class QLUserCenterLayout {
public:
    static constexpr double kCardGap = 44.0;
    static constexpr double kCardLift = 57.0;

    // The key window's insets; all 0 when there is no window.
    static host::EdgeInsets windowInsets();
    // Landscape left or right; anything else is portrait.
    static bool isLandscape();
    // Portrait: centred, 57 above the bottom inset. Landscape: 44 right of the left inset,
    // vertically centred.
    static host::Point cardOrigin();
};

}  // namespace sdk
}  // namespace kite
