#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextView.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/flow/QLProtocolView.h"

namespace kite {
namespace sdk {

class QLDialogBox;

// The account-cancellation card: the notes on the 15-day cancellation period, consent to
// the cancellation agreement, a confirmation and the application; a successful one ends
// in a logout. In the user centre its dialogs open over the centre's panel.
class QLAccountCancelView : public QLBaseView, public QLProtocolViewDelegate {
public:
    // The card with the agreement box's delegate in place.
    static std::shared_ptr<QLAccountCancelView> create();
    static std::shared_ptr<QLAccountCancelView> create(host::Point startPoint);
    QLAccountCancelView();
    explicit QLAccountCancelView(host::Point startPoint);
    std::string getClassName() const override { return "QLAccountCancelView"; }

    void setIsFromUserCenter(bool fromUserCenter) { _isFromUserCenter = fromUserCenter; }
    bool getIsFromUserCenter() const { return _isFromUserCenter; }
    double getSubViewX() const { return _subViewX; }
    double getSubViewY() const { return _subViewY; }

    void QLProtocolViewSelectStatusChanged(bool ticked) override;
    void confirmAction();
    void showDeleteSuccessView();
    void backAction() override;
    // No fields: a touch beside the card changes nothing.
    void touchesBegan(const TouchSet&) override {}

    QLProtocolView& getApv() { return *_apv; }
    host::Button& getOkBtn() { return *_okBtn; }
    host::TextView& getNotes() { return *_notes; }

private:
    static std::shared_ptr<QLAccountCancelView> withDelegate(std::shared_ptr<QLAccountCancelView> view);
    void loadMainView();
    void loadSubXY();
    std::shared_ptr<QLDialogBox> makeDialog(const std::string& title, const std::string& content,
                                            const std::string& icon) const;

    std::shared_ptr<host::TextView> _notes;
    std::shared_ptr<QLProtocolView> _apv;
    std::shared_ptr<host::Button> _okBtn;
    double _subViewX = 0;
    double _subViewY = 0;
    bool _isFromUserCenter = false;
};

}  // namespace sdk
}  // namespace kite
