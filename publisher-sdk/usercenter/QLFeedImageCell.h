/*
 * Declares a collection cell for one picture slot and the interface through which it reports a
 * delete tap. Whoever fills the cell sets picture, index and delegate; the tap hands back the cell
 * and that index.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/CollectionViewCell.h"
#include "host/ui/ImageView.h"

namespace kite {
namespace sdk {

class QLFeedImageCell;

class QLFeedImageCellDelegate {
public:
    virtual ~QLFeedImageCellDelegate() = default;
    // The empty body makes overriding optional; the index is the one last given to setCellIndex.
    virtual void qlFeedImageCell(QLFeedImageCell& cell, int32_t photoDeleteIndex) {}
};

// A picked picture with its delete button, or (without a picture) the cell that adds one.
class QLFeedImageCell : public host::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";

    QLFeedImageCell();
    std::string getClassName() const override { return "QLFeedImageCell"; }

    // Null is a valid argument and turns the cell into the one that adds a picture.
    void setFeedImage(std::shared_ptr<host::Image> image);
    const std::shared_ptr<host::Image>& getFeedImage() const { return _feedImage; }
    void setCellIndex(int32_t index) { _cellIndex = index; }
    int32_t getCellIndex() const { return _cellIndex; }
    void setCellDelegate(std::weak_ptr<QLFeedImageCellDelegate> delegate) { _cellDelegate = std::move(delegate); }
    host::ImageView& getImageView() { return *_imageView; }
    host::Button& getCloseBtn() { return *_closeBtn; }

    void deleteAction();
    void layoutSubviews() override;

private:
    std::shared_ptr<host::ImageView> _imageView;
    std::shared_ptr<host::Button> _closeBtn;
    std::shared_ptr<host::Image> _feedImage;
    // Not changed by setFeedImage, so a reused cell reports its old slot until setCellIndex is
    // called.
    int32_t _cellIndex = 0;
    // Held weakly, so the cell does not keep its delegate alive.
    std::weak_ptr<QLFeedImageCellDelegate> _cellDelegate;
};

}  // namespace sdk
}  // namespace kite
