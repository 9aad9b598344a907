#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/Font.h"
#include "host/ui/Geometry.h"
#include "host/ui/Image.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// How the carrier one-click login client draws its authorisation page, as the SDK hands it
// over: the pop-up's size as factors of the screen, the places of its parts as distances
// from the pop-up's edges (points), and an area of the SDK's own drawn over the page.
struct QLCarrierPageSettings {
    int statusBarStyle = 1;
    // Adds the SDK's views to the page, which is given with the frame of its login button.
    std::function<void(host::View& area, const host::Rect& loginButton)> customArea;
    std::shared_ptr<host::Image> uncheckedImage;
    std::shared_ptr<host::Image> checkedImage;
    std::shared_ptr<host::Image> webBackImage;
    host::Color webBarColor = host::Color::white();
    host::Font webTitleFont = host::Font::systemFont(15.0);
    // Shown when the login button is tapped with the box not ticked.
    std::string uncheckedTip;
    // "&&默认&&" marks where the carrier's own terms go.
    std::string agreement;
    // Each a part of the agreement text and the page it opens.
    std::vector<std::pair<std::string, std::string>> links;
    host::Color linkColor = host::Color::black();
    bool agreementMarks = true;
    bool initiallyTicked = false;
    bool landscape = false;
    double cornerRadius = 10.0;
    double widthFactor = 1.0;
    double heightFactor = 1.0;
    double numberOffsetFromBottom = 180.0;
    double loginButtonInset = 50.0;
    double loginButtonOffsetFromBottom = 125.0;
    double loginButtonHeight = 40.0;
    double agreementOffsetFromBottom = 10.0;
    double agreementLeft = 70.0;
    double agreementRight = 50.0;
    double checkBoxSize = 30.0;
    double checkBoxLeft = 30.0;
    // Normal, highlighted and disabled.
    std::vector<std::shared_ptr<host::Image>> loginButtonImages;
};

}  // namespace sdk
}  // namespace kite
