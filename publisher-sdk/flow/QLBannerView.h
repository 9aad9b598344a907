#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

class QLBannerViewDelegate {
public:
    virtual ~QLBannerViewDelegate() = default;
    virtual void QLBannerViewButtonClicked() {}
};

// The white strip that drops in at the top after a login, greets the player, offers to
// switch accounts and goes away by itself 3 seconds after it settled.
class QLBannerView : public host::View {
public:
    static constexpr double kHeight = 50.0;
    static constexpr double kDropSeconds = 0.3;
    static constexpr double kShownSeconds = 3.0;
    static constexpr double kLowestTop = 10.0;

    QLBannerView();
    std::string getClassName() const override { return "QLBannerView"; }

    void setBdDelegate(std::weak_ptr<QLBannerViewDelegate> delegate) { _bdDelegate = std::move(delegate); }
    // Only the label takes the text.
    void setInfo(const std::string& info);
    const std::string& getInfo() const { return _info; }
    host::Label& getInfoLab() { return *_infoLab; }
    host::Button& getSwitchButton() { return *_switchButton; }

    void show();
    void hide();
    void switchButtonAction();

private:
    std::weak_ptr<QLBannerViewDelegate> _bdDelegate;
    std::shared_ptr<host::Label> _infoLab;
    std::shared_ptr<host::Button> _switchButton;
    std::string _info;
};

}  // namespace sdk
}  // namespace kite
