/*
 * Declares the table row for one order and the delegate interface behind its two buttons. The
 * table's owner fills the labels through the getters and setters, then sets index path and
 * delegate; the row keeps no reference to the order itself.
 */
#pragma once

#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

// Receives the taps on the buttons of a row. Both methods have empty bodies, so a delegate
// overrides just what it handles.
class QLOrderListCellDelegate {
public:
    virtual ~QLOrderListCellDelegate() = default;
    virtual void QLOrderListCellCancelButtonClicked(const host::IndexPath& path) {}
    virtual void QLOrderListCellCopyButtonClicked(const host::IndexPath& path) {}
};

// One order: name and state, time, id with its copy button, remark and total, and the
// cancel button of an unpaid order.
class QLOrderListCell : public host::TableViewCell {
public:
    // Must be the name used when dequeuing, or finished rows are not found for reuse.
    static constexpr const char* kReuseIdentifier = "cell";

    QLOrderListCell();
    std::string getClassName() const override { return "QLOrderListCell"; }

    // Takes the server's code, not a word to display, and also decides whether the cancel button
    // is visible.
    void setStatus(const std::string& status);
    void setMoney(const std::string& money);
    // Has to be set each time the row is filled, because a reused row would otherwise report the
    // position of its former order.
    void setCellIndexPath(const host::IndexPath& path) { _cellIndexPath = path; }
    void setCellDelegate(std::weak_ptr<QLOrderListCellDelegate> delegate) { _cellDelegate = std::move(delegate); }

    host::Label& getStatusLab() { return *_statusLab; }
    host::Label& getNameLab() { return *_nameLab; }
    host::Label& getBuyTimeLab() { return *_buyTimeLab; }
    host::Label& getIdLab() { return *_idLab; }
    host::Label& getMarkLab() { return *_markLab; }
    host::Label& getMoneyLab() { return *_moneyLab; }
    host::Button& getCancelBtn() { return *_cancelBtn; }
    host::Button& getCopyBtn() { return *_copyBtn; }

    void copyAction();
    void cancelAction();
    void layoutSubviews() override;

private:
    void loadCellView();

    std::shared_ptr<host::Label> _statusLab;
    std::shared_ptr<host::Label> _nameLab;
    std::shared_ptr<host::Label> _buyCaption;
    std::shared_ptr<host::Label> _buyTimeLab;
    std::shared_ptr<host::Label> _idCaption;
    std::shared_ptr<host::Label> _idLab;
    std::shared_ptr<host::Label> _markLab;
    std::shared_ptr<host::Label> _moneyLab;
    std::shared_ptr<host::Button> _copyBtn;
    std::shared_ptr<host::Button> _cancelBtn;
    host::IndexPath _cellIndexPath;
    // Weak, because the delegate can be the page that owns the table and thus this row; a strong
    // pointer would keep both alive.
    std::weak_ptr<QLOrderListCellDelegate> _cellDelegate;
};

}  // namespace sdk
}  // namespace kite
