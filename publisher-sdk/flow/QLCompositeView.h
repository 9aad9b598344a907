#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/TableView.h"
#include "host/ui/TextField.h"
#include "host/ui/View.h"
#include "publisher-sdk/flow/QLCompositeCell.h"

namespace kite {
namespace sdk {

class QLCompositeView;

class QLCompositeViewDelegate {
public:
    virtual ~QLCompositeViewDelegate() = default;
    virtual void QLCompositeViewWithSelected(QLCompositeView& view, const host::IndexPath& path) {}
    virtual void QLCompositeViewWithCloseBtnClicked(QLCompositeView& view, const host::IndexPath& path) {}
};

// A text field with a drop-down of earlier entries below it: a row fills the field, its
// delete button asks the owner to forget the entry. The view clips, so the list shows
// only while unfolded; at most three rows show, more scroll.
class QLCompositeView : public host::View, public QLCompositeCellDelegate {
public:
    static constexpr int kVisibleRows = 3;
    static constexpr double kFoldSeconds = 0.3;

    explicit QLCompositeView(const host::Rect& frame);
    std::string getClassName() const override { return "QLCompositeView"; }

    host::TextField& getTf() { return *_tf; }
    const std::shared_ptr<host::TextField>& getTfPtr() const { return _tf; }
    const std::vector<std::string>& getHistoryArr() const { return _historyArr; }
    void setHistoryArr(const std::vector<std::string>& entries);
    void setViewDelegate(QLCompositeViewDelegate* delegate) { _viewDelegate = delegate; }
    host::Button& getHistoryBtn() { return *_historyBtn; }
    host::TableView& historyTB();
    const host::Rect& getInitFrame() const { return _initFrame; }

    void historyAction();
    void dynamicSetFrame(bool unfold);
    void QLCompositeCellCloseButtonClicked(const host::IndexPath& path) override;

private:
    std::shared_ptr<host::TableViewCell> cellFor(host::TableView& table, const host::IndexPath& path);
    void rowChosen(const host::IndexPath& path);

    host::Rect _initFrame;
    std::shared_ptr<host::TextField> _tf;
    std::vector<std::string> _historyArr;
    QLCompositeViewDelegate* _viewDelegate = nullptr;
    std::shared_ptr<host::TableView> _historyTB;
    std::shared_ptr<host::Button> _historyBtn;
    std::shared_ptr<host::View> _rightView;
};

}  // namespace sdk
}  // namespace kite
