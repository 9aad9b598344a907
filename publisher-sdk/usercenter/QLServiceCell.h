#pragma once

#include <memory>
#include <string>

#include "host/ui/Label.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace sdk {

// One question of the feedback list: its time, a red dot while official replies wait
// unread, and its text in a grey box (cut by the fixed row height).
class QLServiceCell : public host::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";

    QLServiceCell();
    std::string getClassName() const override { return "QLServiceCell"; }
    host::Label& getTimeLab() { return *_timeLab; }
    host::Label& getContentLab() { return *_contentLab; }
    host::View& getRotView() { return *_rotView; }
    void layoutSubviews() override;

private:
    std::shared_ptr<host::Label> _timeLab;
    std::shared_ptr<host::View> _rotView;
    std::shared_ptr<host::View> _box;
    std::shared_ptr<host::Label> _contentLab;
};

}  // namespace sdk
}  // namespace kite
