#pragma once

#include <memory>
#include <string>

#include "host/app/HostTimers.h"
#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// The progress overlay: a dark rounded bezel in the middle of the view it covers, with a
// main label, a multi-line detail text and, by mode, nothing more, a custom view or a
// spinning indicator.
class QLProgressHUD : public host::View {
public:
    enum class Mode { Indeterminate, CustomView, Text };
    static constexpr double kFadeDuration = 0.3;

    // Adds an overlay covering the view (animated: it fades in).
    static std::shared_ptr<QLProgressHUD> showHUDAddedTo(host::View& view, bool animated);
    // The topmost overlay on the view, or null.
    static QLProgressHUD* HUDForView(host::View& view);
    // Hides the topmost overlay of the view; false when there was none.
    static bool hideHUDForView(host::View& view, bool animated);

    explicit QLProgressHUD(host::Rect frame);
    ~QLProgressHUD() override;
    std::string getClassName() const override { return "QLProgressHUD"; }

    Mode getMode() const { return _mode; }
    void setMode(Mode mode);
    host::Label& getLabel() { return *_label; }
    host::Label& getDetailsLabel() { return *_detailsLabel; }
    void setCustomView(std::shared_ptr<host::View> view);
    const std::shared_ptr<host::View>& getCustomView() const { return _customView; }
    void setRemoveFromSuperViewOnHide(bool removes) { _removeFromSuperViewOnHide = removes; }

    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelay);

    void layoutSubviews() override;

private:
    void finishHiding();

    Mode _mode = Mode::Indeterminate;
    std::shared_ptr<host::View> _bezel;
    std::shared_ptr<host::View> _indicator;
    std::shared_ptr<host::Label> _label;
    std::shared_ptr<host::Label> _detailsLabel;
    std::shared_ptr<host::View> _customView;
    bool _removeFromSuperViewOnHide = false;
    host::HostTimers::TimerId _hideTimer = 0;
};

}  // namespace sdk
}  // namespace kite
