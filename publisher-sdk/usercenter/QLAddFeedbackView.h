#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Button.h"
#include "host/ui/CollectionView.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"
#include "host/ui/TextView.h"
#include "publisher-sdk/usercenter/QLFeedImageCell.h"
#include "publisher-sdk/usercenter/QLUserContentView.h"

namespace kite {
namespace sdk {

// Writing a feedback: a text of at most 200 characters and up to three pictures from the
// photo library. The pictures go up first and their addresses stand in for them from then
// on, so a second attempt uploads only those still without one; then text and addresses
// go as one feedback, and a thank-you dialog closes the page.
class QLAddFeedbackView : public QLUserContentView, public QLFeedImageCellDelegate {
public:
    // A picture that waits for its upload, or the address the upload gave it.
    using PictureParameter = std::variant<std::shared_ptr<host::Image>, std::string>;
    static constexpr size_t kMaxLength = 200;
    static constexpr size_t kMaxPictures = 3;
    static constexpr double kPortraitLift = -150.0;

    static std::shared_ptr<QLAddFeedbackView> initWithFrame(const host::Rect& frame);
    explicit QLAddFeedbackView(const host::Rect& frame);
    ~QLAddFeedbackView() override;
    std::string getClassName() const override { return "QLAddFeedbackView"; }

    void setSuccessBlock(std::function<void()> block) { _successBlock = std::move(block); }
    static std::string placeHolder();

    void sendFeedPictures();
    void uploadFeedInfo();
    void loadFeedBackSuccessInfo();
    void keyboardDidShow();
    // A picture the photo library handed over.
    void didPickPicture(const std::shared_ptr<host::Image>& picture);
    void qlFeedImageCell(QLFeedImageCell& cell, int32_t photoDeleteIndex) override;

    host::TextView& getInfoTX() { return *_infoTX; }
    host::Label& getCountLab() { return *_countLab; }
    host::CollectionView& getCollView() { return *_collView; }
    host::Button& getSubmitButton() { return *_submitButton; }
    const std::vector<std::shared_ptr<host::Image>>& getPicArr() const { return _picArr; }
    const std::vector<PictureParameter>& getPicParamArr() const { return _picParamArr; }

private:
    std::shared_ptr<QLAddFeedbackView> self();
    void loadMainView();
    void loadCollection(double top);
    bool shouldChangeText(size_t start, size_t length, const std::string& replacement);
    void didSelectItem(int item);
    void openPicker();
    void handleUploadAnswer(const Value& answer);
    void handleFeedbackAnswer(const Value& answer);
    // This page while it is on screen; else the window, so that late answers still speak.
    host::View* toastView();
    void toast(const std::string& key);

    std::function<void()> _successBlock;
    std::shared_ptr<host::TextView> _infoTX;
    std::shared_ptr<host::Label> _countLab;
    std::shared_ptr<host::CollectionView> _collView;
    std::shared_ptr<host::Button> _submitButton;
    std::vector<std::shared_ptr<host::Image>> _picArr;
    std::vector<PictureParameter> _picParamArr;
    host::NotificationCenter::Token _keyboardToken{};
    bool _observing = false;
};

}  // namespace sdk
}  // namespace kite
