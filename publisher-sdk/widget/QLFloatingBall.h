#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/HostTimers.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/View.h"
#include "publisher-sdk/widget/QLFloatingBallButtonDelegate.h"

namespace kite {
namespace sdk {

// The small round button floating over the game: the player drags it anywhere, and a
// second after it is let go it slides to the nearer side edge, half hidden. A ball made
// with a menu unfolds a rounded bar of buttons beside it on a tap. Its place is not saved.
class QLFloatingBall : public host::View {
public:
    using Names = std::optional<std::vector<std::string>>;
    static constexpr double kSlideDelaySeconds = 1.0;
    static constexpr double kAnimationSeconds = 0.5;
    static constexpr double kButtonSpace = 5.0;
    static constexpr double kHideButtonSize = 40.0;
    static constexpr double kMinButtonWidth = 20.0;

    // Without normal pictures (none, not an empty list) the ball has no menu.
    static std::shared_ptr<QLFloatingBall> initWithNormalPicArr(Names normal, Names selected, Names titles,
                                                                const host::Rect& frame);
    QLFloatingBall(Names normal, Names selected, Names titles, const host::Rect& frame);
    std::string getClassName() const override { return "QLFloatingBall"; }

    void show();
    void hide();

    void setBallImage(std::shared_ptr<host::Image> image);
    std::shared_ptr<host::Image> getBallImage() const { return _iconIV->getImage(); }
    void setIsOpen(bool open);
    bool getIsOpen() const { return _isOpen; }
    void setIsFixed(bool fixed) { _isFixed = fixed; }
    bool getIsFixed() const { return _isFixed; }
    void setFloatBallDelegate(std::weak_ptr<QLFloatingBallButtonDelegate> delegate) {
        _floatBallDelegate = std::move(delegate);
    }
    int getDir() const { return _dir; }
    bool hasMenu() const { return _norArr.has_value(); }
    bool isSlidePending() const { return _timer != 0 && host::HostTimers::getMain().isScheduled(_timer); }

    double getWidthBegan() const { return _widthBegan; }
    double getHeightBegan() const { return _heightBegan; }
    double getWidthChange() const { return _widthChange; }
    host::ImageView& getIconIV() { return *_iconIV; }
    host::View* getButtonBK() { return _buttonBK.get(); }
    host::Button* getHideBtn() { return _hideBtn.get(); }

    void muBtnAction(host::Control& button);
    void hideAction();
    void windowMoveSide();

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;

private:
    std::shared_ptr<QLFloatingBall> self();
    void buildMenu();
    std::shared_ptr<host::Button> makeMenuButton(size_t index, double buttonWidth);
    void setMenuPicture(const std::shared_ptr<host::Button>& button, const std::string& entry, uint32_t state);
    double measureButtonWidth() const;
    void unfold();
    void fold();
    void cancelSlide();
    bool isTap(const host::Touch& touch) const;
    static double screenWidth();

    double _widthBegan;
    double _heightBegan;
    double _floatIconWid;
    double _floatIconHei;
    double _widthChange = 0.0;
    Names _norArr;
    Names _selArr;
    Names _titleArr;
    std::shared_ptr<host::ImageView> _iconIV;
    std::shared_ptr<host::View> _buttonBK;
    std::shared_ptr<host::Button> _hideBtn;
    bool _isOpen = false;
    int _dir = 0;
    bool _isFixed = false;
    host::Point _startPoint;
    host::Point _prePoint;
    host::Point _endPoint;
    // Held once scheduled, fired or not, until the next touch begins.
    host::HostTimers::TimerId _timer = 0;
    std::weak_ptr<QLFloatingBallButtonDelegate> _floatBallDelegate;
};

}  // namespace sdk
}  // namespace kite
