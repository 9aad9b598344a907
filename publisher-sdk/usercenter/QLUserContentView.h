#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// The page that slides in over the user centre's main page (orders, feedback): white, with
// a back button, a centred title the page fills in and a close button the page may show.
// Both buttons slide the page out to the right.
class QLUserContentView : public host::View {
public:
    explicit QLUserContentView(const host::Rect& frame);
    std::string getClassName() const override { return "QLUserContentView"; }

    host::Label& getTitleLab() { return *_titleLab; }
    host::Button& getBackBtn() { return *_backBtn; }
    host::Button& getCloseBtn() { return *_closeBtn; }

    virtual void backAction();

private:
    std::shared_ptr<host::Label> _titleLab;
    std::shared_ptr<host::Button> _backBtn;
    std::shared_ptr<host::Button> _closeBtn;
};

}  // namespace sdk
}  // namespace kite
