#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/TextView.h"
#include "host/ui/View.h"
#include "publisher-sdk/widget/QLDialogAction.h"

namespace kite {
namespace sdk {

// The SDK's modal dialog: a white 312 x 285 card with title, optional icon, scrolling
// content and either one OK button (style 0) or a row of action buttons (style 1), over
// a clear view that covers the screen and takes every touch.
class QLDialogBox : public host::View {
public:
    static constexpr double kCardWidth = 312.0;
    static constexpr double kCardHeight = 285.0;
    static constexpr int kFirstButtonTag = 100;

    // Centred on the main screen.
    static std::shared_ptr<QLDialogBox> initWithTitle(const std::string& title, const std::string& content, int style,
                                                      std::shared_ptr<host::Image> tipIcon);
    static std::shared_ptr<QLDialogBox> initWithTitle(const std::string& title, const std::string& content, int style,
                                                      std::shared_ptr<host::Image> tipIcon, host::Point dialogPoint);
    // Centred in the view, and shown there.
    static std::shared_ptr<QLDialogBox> initWithTitle(const std::string& title, const std::string& content, int style,
                                                      std::shared_ptr<host::Image> tipIcon,
                                                      const std::shared_ptr<host::View>& otherView);

    QLDialogBox();
    std::string getClassName() const override { return "QLDialogBox"; }

    // Style 1 with actions only: one button per action, tagged 100 + index.
    void addAction(const std::vector<std::shared_ptr<QLDialogAction>>& actions);
    // Adds the box to its view (the key window when none); nothing while it is shown.
    void show();
    void defaultOkAction();

    void setFontColor(const host::Color& color);
    const host::Color& getFontColor() const { return _fontColor; }
    void setTextAlignment(host::TextAlignment alignment);
    host::TextAlignment getTextAlignment() const { return _textAlignment; }

    host::TextView& getTx() { return *_tx; }
    host::View& getDialogView() { return *_dialogView; }
    int getStyle() const { return _style; }
    const std::vector<std::shared_ptr<QLDialogAction>>& getActionArr() const { return _actionArr; }
    host::Point getStartPoint() const { return _startPoint; }

private:
    void build(const std::string& title, const std::string& content, std::shared_ptr<host::Image> tipIcon);
    std::shared_ptr<host::Button> makeButton(const host::Rect& frame, const std::string& title,
                                             const std::optional<host::Color>& color);
    void buttonTapped(int tag);

    std::shared_ptr<host::TextView> _tx;
    std::shared_ptr<host::View> _dialogView;
    int _style = 0;
    std::vector<std::shared_ptr<QLDialogAction>> _actionArr;
    std::weak_ptr<host::View> _showSuperView;
    host::Point _startPoint;
    // Stored fields only: their setters pass the value to the content view instead.
    host::Color _fontColor;
    host::TextAlignment _textAlignment = host::TextAlignment::Left;
};

}  // namespace sdk
}  // namespace kite
