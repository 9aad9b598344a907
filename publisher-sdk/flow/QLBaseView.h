#pragma once

#include <memory>
#include <string>

#include "host/app/NotificationCenter.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"
#include "publisher-sdk/widget/QLCodeButton.h"

namespace kite {
namespace sdk {

// The SDK's card: a transparent full-screen view carrying one white 312 x 285 card with a
// title and optional back and close buttons. A touch beside the fields closes the keyboard,
// and the card moves up when the keyboard would cover the field being edited.
class QLBaseView : public host::View {
public:
    static constexpr double kCardWidth = 312.0;
    static constexpr double kCardHeight = 285.0;
    static constexpr double kLogoWidth = 137.0;
    static constexpr double kLogoHeight = 104.0;
    static constexpr double kFieldWidth = 268.0;
    static constexpr double kFieldX = (kCardWidth - kFieldWidth) / 2;
    static constexpr double kFieldHeight = 40.0;
    static constexpr double kCodeCountSeconds = 60.0;

    QLBaseView();
    explicit QLBaseView(host::Point startPoint);
    ~QLBaseView() override;
    std::string getClassName() const override { return "QLBaseView"; }

    bool getIsCustomFrame() const { return _isCustomFrame; }
    host::Point getStartPoint() const { return _startPoint; }
    host::View& getContentView() { return *_contentView; }
    host::Label& getTitleLab() { return *_titleLab; }
    host::Button& getBackBtn() { return *_backBtn; }
    host::Button& getCloseBtn() { return *_closeBtn; }
    host::View* getLogo() const { return _logo.get(); }
    host::TextField* getTempTF() const { return _tempTF; }
    void setTempTF(host::TextField* field) { _tempTF = field; }

    virtual void backAction();
    void touchesBegan(const TouchSet& touches) override;
    void keyboardDidShow();
    void keyboardDidHide();

    // The shared look of the cards' fields, primary buttons and code buttons.
    static std::shared_ptr<host::TextField> makeField(const host::Rect& frame, const std::string& placeholder);
    static std::shared_ptr<host::Button> makePrimaryButton(const host::Rect& frame, const std::string& title,
                                                           double radius);
    // The light grey notice under the title, as high as its text needs at the fields' width.
    static std::shared_ptr<host::Label> makeNotice(const std::string& text, double top);
    // The accent-coloured SMS-code button, in a container with its separator, as the
    // field's right view.
    static std::shared_ptr<QLCodeButton> attachCodeButton(host::TextField& field, double width);
    // A count-down of an earlier card resumes with the whole seconds left until the date
    // stored under the key; a code request stores now + 60 s there.
    static void resumeCountDown(QLCodeButton& button, const std::string& key);
    static void rememberCountDown(const std::string& key);

protected:
    // The field the keyboard lift follows while it is being edited.
    void followEditing(host::TextField& field);
    // A field of the shared look across the card at the height, followed while edited.
    std::shared_ptr<host::TextField> addCardField(double top, const std::string& placeholder, bool clearButton);

private:
    void loadBaseView();
    host::Rect restingCardFrame() const;

    bool _isCustomFrame = false;
    host::Point _startPoint;
    std::shared_ptr<host::View> _contentView;
    host::TextField* _tempTF = nullptr;
    std::shared_ptr<host::Label> _titleLab;
    std::shared_ptr<host::Button> _backBtn;
    std::shared_ptr<host::Button> _closeBtn;
    std::shared_ptr<host::View> _logo;
    host::NotificationCenter::Token _showToken = 0;
    host::NotificationCenter::Token _hideToken = 0;
};

}  // namespace sdk
}  // namespace kite
