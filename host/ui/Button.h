/*
 * Declares a button built on Control, with a label for the title and an image view for the
 * picture. Titles, colours and images are kept in maps keyed by the state bits that getState()
 * combines, and the getters resolve a state to a value. The setters of Control report a change of
 * state through stateChanged(), which is the button's chance to show other values. The intrinsic
 * content size also serves as the answer to sizeThatFits().
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ui/Control.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"

namespace kite {
namespace host {

// A control with a title, an image and a background image per state; a state without
// its own falls back to the normal state's.
class Button : public Control {
public:
    enum class Type { Custom = 0, System = 1 };

    static std::shared_ptr<Button> buttonWithType(Type type);
    explicit Button(Rect frame = Rect{});

    std::string getKind() const override { return "UIButton"; }
    void describe(Attributes& attributes) const override;

    void setTitle(const std::string& title, uint32_t state = kStateNormal);
    std::string titleForState(uint32_t state) const;
    // Asks for the combined bits as one state: a button both highlighted (1) and selected (4)
    // looks up state 5, not 1 or 4 in turn.
    std::string getCurrentTitle() const { return titleForState(getState()); }
    void setTitleColor(const Color& color, uint32_t state = kStateNormal);
    Color titleColorForState(uint32_t state) const;
    void setImage(std::shared_ptr<Image> image, uint32_t state = kStateNormal);
    std::shared_ptr<Image> imageForState(uint32_t state) const;
    std::shared_ptr<Image> getCurrentImage() const { return imageForState(getState()); }
    void setBackgroundImage(std::shared_ptr<Image> image, uint32_t state = kStateNormal);
    std::shared_ptr<Image> backgroundImageForState(uint32_t state) const;

    // Hands out the button's own label by reference, so _titleLabel must be set by then; a caller
    // that keeps the reference must not outlive the button's hold on the label.
    Label& getTitleLabel() { return *_titleLabel; }
    const Label& getTitleLabel() const { return *_titleLabel; }
    ImageView& getImageView() { return *_imageView; }
    const EdgeInsets& getTitleEdgeInsets() const { return _titleEdgeInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& getImageEdgeInsets() const { return _imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    void layoutSubviews() override;
    Size getIntrinsicContentSize() const override;
    // Ignores the offered size: a button asked to fit 10 by 10 still answers with its intrinsic
    // size, so a caller that needs a limit has to apply it itself.
    Size sizeThatFits(Size size) const override { return getIntrinsicContentSize(); }
    void drawContent(cairo_t* context) const override;

protected:
    // Runs after Control has stored the new flag, so getState() already gives the state to show.
    void stateChanged() override;

private:
    // The fallback is taken and the result returned by value, so what a caller gets does not
    // depend on the map entry staying in place.
    template <typename T>
    static T forState(const std::map<uint32_t, T>& values, uint32_t state, T fallback);
    void applyState();

    std::map<uint32_t, std::string> _titles;
    std::map<uint32_t, Color> _titleColors;
    std::map<uint32_t, std::shared_ptr<Image>> _images;
    std::map<uint32_t, std::shared_ptr<Image>> _backgroundImages;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<ImageView> _imageView;
    EdgeInsets _titleEdgeInsets;
    EdgeInsets _imageEdgeInsets;
    Color _defaultTitleColor = Color::white();
};

}  // namespace host
}  // namespace kite
