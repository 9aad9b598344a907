/*
 * Declares a table row that reports taps on its delete button, and the interface that receives
 * them. The row knows its entry only by index path.
 */
#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

class QLCompositeCellDelegate {
public:
    virtual ~QLCompositeCellDelegate() = default;
    // The empty body lets a delegate leave the tap unanswered.
    virtual void QLCompositeCellCloseButtonClicked(const host::IndexPath& path) {}
};

// One row of the history drop-down: the entry and its delete button.
class QLCompositeCell : public host::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";

    explicit QLCompositeCell(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string getClassName() const override { return "QLCompositeCell"; }

    // Not owned: the delegate must outlive the row or be reset to null.
    void setCellDelegate(QLCompositeCellDelegate* delegate) { _cellDelegate = delegate; }
    // Must be set again whenever a reused row is filled, or a tap would report the row's previous
    // position.
    void setCellIndexPath(const host::IndexPath& path) { _cellIndexPath = path; }
    const host::IndexPath& getCellIndexPath() const { return _cellIndexPath; }
    host::Button& getCloseButton() { return *_closeButton; }
    void closeAction();
    void layoutSubviews() override;

private:
    QLCompositeCellDelegate* _cellDelegate = nullptr;
    host::IndexPath _cellIndexPath;
    std::shared_ptr<host::Button> _closeButton;
};

}  // namespace sdk
}  // namespace kite
