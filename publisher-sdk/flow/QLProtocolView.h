#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/Font.h"
#include "host/ui/Image.h"
#include "host/ui/TextView.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

class QLProtocolViewDelegate {
public:
    virtual ~QLProtocolViewDelegate() = default;
    virtual void QLProtocolViewSelectStatusChanged(bool ticked) {}
};

// The agreement box: a tick box beside a sentence whose agreement names open their pages;
// the words before the first name toggle the box as the box itself does. Nothing of the
// consent is kept: every new box starts unticked.
class QLProtocolView : public host::View {
public:
    // No agreement address can equal it.
    static constexpr const char* kMarkerAddress = "qlprotocol://toggle";

    QLProtocolView(const host::Rect& frame, const std::string& title, const host::Color& titleColor,
                   const std::vector<std::string>& protocolTexts, const std::vector<std::string>& protocolUrls,
                   const host::Color& protocolColor, const host::Font& font, const host::Rect& boxRect);
    std::string getClassName() const override { return "QLProtocolView"; }

    void setAgrDelegate(std::weak_ptr<QLProtocolViewDelegate> delegate) { _agrDelegate = std::move(delegate); }
    // Only the box takes the images.
    void setNormalChoiceImage(std::shared_ptr<host::Image> image);
    void setSelectedChoiceImage(std::shared_ptr<host::Image> image);
    void setPageSize(host::Size size) { _pageSize = size; }
    host::Size getPageSize() const { return _pageSize; }
    bool isArgreed() const { return _choiceBtn->isSelected(); }

    host::Button& getChoiceBtn() { return *_choiceBtn; }
    host::TextView& getTextView() { return *_textView; }

    void chioceUserProtocolAction();
    // The text view's link handler; the text view never opens an address itself.
    bool shouldInteractWithURL(const std::string& url);

private:
    std::weak_ptr<QLProtocolViewDelegate> _agrDelegate;
    std::shared_ptr<host::Button> _choiceBtn;
    std::shared_ptr<host::TextView> _textView;
    host::Size _pageSize;
};

}  // namespace sdk
}  // namespace kite
