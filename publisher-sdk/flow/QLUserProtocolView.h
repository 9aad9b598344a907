#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/View.h"
#include "media-views/WebPageView.h"

namespace kite {
namespace sdk {

// An agreement page over everything: full screen in portrait, the page size centred over
// a grey veil in landscape, with a back button that takes it away.
class QLUserProtocolView : public host::View {
public:
    static std::shared_ptr<QLUserProtocolView> initWithUrl(const std::string& url, host::Size pageSize);
    QLUserProtocolView();
    std::string getClassName() const override { return "QLUserProtocolView"; }

    void show();
    void hideView();
    WebPageView& getProtocolWeb() { return *_protocolWeb; }
    host::Button& getBackButton() { return *_backButton; }

private:
    void build(const std::string& url, host::Size pageSize);

    std::shared_ptr<WebPageView> _protocolWeb;
    std::shared_ptr<host::Button> _backButton;
};

}  // namespace sdk
}  // namespace kite
