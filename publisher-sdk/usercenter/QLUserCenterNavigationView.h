#pragma once

#include <memory>
#include <string>

#include "host/app/NotificationCenter.h"
#include "host/ui/View.h"
#include "publisher-sdk/usercenter/QLUserCenterView.h"

namespace kite {
namespace sdk {

// The user centre's frame: a full-screen container whose panel slides in from the left
// (a sheet at the bottom in portrait, a full-height panel in landscape) with the red side
// bar and the main page. A touch beside the panel closes the keyboard, else the centre.
// The layout is fixed when the view is built.
class QLUserCenterNavigationView : public host::View {
public:
    static constexpr double kSlideSeconds = 0.5;
    static constexpr double kPageHeight = 400.0;
    static constexpr double kPanelWidth = 400.0;
    static constexpr double kSideBarWidth = 67.0;

    QLUserCenterNavigationView();
    ~QLUserCenterNavigationView() override;
    std::string getClassName() const override { return "QLUserCenterNavigationView"; }

    void show();
    void dissMiss();
    void keyBoardShowAndMoveY(double dy);
    void jumpToFeedbackView();
    void recivedMsgStatus(bool unread);
    void keyboardWillShow();
    void keyboardWillHide();
    void touchesBegan(const TouchSet& touches) override;

    QLUserCenterView& getCenterView() { return *_centerView; }
    host::View& getMoveView() { return *_moveView; }
    host::View& getSideBar() { return *_sideBar; }
    bool getIsEditing() const { return _isEditing; }
    double getStartY() const { return _startY; }

private:
    void slidePanelTo(host::Point origin, std::function<void(bool)> completion = nullptr);

    std::shared_ptr<QLUserCenterView> _centerView;
    std::shared_ptr<host::View> _moveView;
    std::shared_ptr<host::View> _sideBar;
    bool _isEditing = false;
    double _startY = 0;
    host::NotificationCenter::Token _showToken = 0;
    host::NotificationCenter::Token _hideToken = 0;
};

}  // namespace sdk
}  // namespace kite
