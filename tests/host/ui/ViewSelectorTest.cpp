/*
 * Checks how a textual view selector is parsed and which view it finds in a window's tree. The
 * first test builds one window with a hidden card, a visible card and a text field, then runs a
 * table of selectors over it and compares the found view by pointer. The second hands malformed
 * texts to the parser and expects a refusal each time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

// A view class of the code's own, standing for a platform view.
class CardView : public View {
public:
    using View::View;
    std::string getClassName() const override { return "QLCard"; }
};

TEST(ViewSelectorTest, PicksTheFirstVisibleMatchInDocumentOrder) {
    Window window(Rect{{0, 0}, {375, 667}});
    window.makeKeyAndVisible();
    auto hiddenCard = std::make_shared<CardView>(Rect{});
    hiddenCard->setHidden(true);
    auto card = std::make_shared<CardView>(Rect{});
    // The hidden card goes in first, so a search that entered hidden views would return its button
    // for "UIButton" and fail the first case.
    window.addSubview(hiddenCard);
    window.addSubview(card);
    auto makeButton = [](int tag, const std::string& title) {
        auto button = Button::buttonWithType(Button::Type::Custom);
        button->setTag(tag);
        button->setTitle(title);
        return button;
    };
    auto hiddenButton = makeButton(100, "确定");
    hiddenCard->addSubview(hiddenButton);
    auto first = makeButton(100, "取消");
    // The blank in this title checks that a blank inside quotes does not start a new step.
    auto second = makeButton(101, "确定 并继续");
    card->addSubview(first);
    card->addSubview(second);
    auto label = std::make_shared<Label>();
    label->setText("title");
    card->addSubview(label);
    auto field = std::make_shared<TextField>();
    field->setPlaceholder("请输入手机号");
    window.addSubview(field);

    struct Case {
        const char* selector;
        View* expected;
    };
    const std::vector<Case> cases = {
        {"UIButton", first.get()},
        {"QLCard UIButton#101", second.get()},
        {"UIButton[title=\"确定 并继续\"]", second.get()},
        {"UIButton#100[title=\"确定\"]", nullptr},  // only in the hidden card
        {"QLCard", card.get()},
        {"UIView UILabel[text=\"title\"]", label.get()},
        {"* [text=\"title\"]", nullptr},  // a blank starts a step: "[…]" alone is no step
        {"UITextField[placeholder=\"请输入手机号\"]", field.get()},
        {"QLCard UITextField", nullptr},
        {"UIWindow QLCard *#101", second.get()},
    };
    for (const Case& c : cases) {
        auto selector = ViewSelector::parse(c.selector);
        // A null expectation is met in two ways: the parser refuses the text, or the search runs
        // and finds nothing.
        if (c.expected == nullptr && !selector) continue;
        ASSERT_TRUE(selector) << c.selector;
        EXPECT_EQ(selector->findIn({&window}), c.expected) << c.selector;
    }
}

TEST(ViewSelectorTest, RefusesMalformedSelectors) {
    for (const char* text : {"", "   ", "#12", "UIButton#", "UIButton#x", "UIButton[title=x]", "UIButton[frame=\"1\"]",
                             "UIButton[title=\"a\""}) {
        EXPECT_FALSE(ViewSelector::parse(text)) << text;
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
