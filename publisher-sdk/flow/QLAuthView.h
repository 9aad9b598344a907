#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "publisher-sdk/flow/QLBaseView.h"

namespace kite {
namespace sdk {

// The real-name card: a legal name and an ID-card number for the verification minors'
// rules require. A verified player goes on through the completion block, unless the server
// says the player is a minor who must leave now; an unforced card may also be closed into
// the same block.
class QLAuthView : public QLBaseView {
public:
    static constexpr int64_t kShownOpType = 8;
    static constexpr int64_t kVerifiedOpType = 9;

    QLAuthView();
    explicit QLAuthView(host::Point startPoint);
    std::string getClassName() const override { return "QLAuthView"; }

    void setCb(std::function<void()> cb) { _cb = std::move(cb); }
    // A forced card has no close button.
    void setIsForced(bool forced);
    void okAction();
    void backAction() override;
    void backToLoginAction();

    host::TextField& getNameTF() { return *_nameTF; }
    host::TextField& getNumTF() { return *_numTF; }
    host::Button& getOkBtn() { return *_okBtn; }

private:
    void loadMainView();
    void verified(const Value& answer);
    void showMinorLogout(const std::string& message);
    // The card hands on at most once: a close while the verification runs is the player's
    // way on, and the answer that arrives later must not start the next step again.
    void handOn();

    std::shared_ptr<host::TextField> _nameTF;
    std::shared_ptr<host::TextField> _numTF;
    std::shared_ptr<host::Button> _okBtn;
    std::function<void()> _cb;
    bool _handedOn = false;
};

}  // namespace sdk
}  // namespace kite
