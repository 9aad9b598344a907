#pragma once

#include "host/ui/View.h"

namespace kite {
namespace sdk {

// The dimmed full-screen backdrop the SDK's cards sit on; a touch on it closes the keyboard.
class QLTransluctView : public host::View {
public:
    QLTransluctView();
    std::string getClassName() const override { return "QLTransluctView"; }
    void touchesBegan(const TouchSet& touches) override;
};

}  // namespace sdk
}  // namespace kite
