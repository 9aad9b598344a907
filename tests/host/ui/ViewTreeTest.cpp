/*
 * Exercises the view tree from the outside: UiDriver sends touches, typing and drags, and the
 * tests read back the views, the window list and a JSON dump. Each test starts with a visible key
 * window filled by a game view, so a touch that no other view claims ends up counted there.
 * Keyboard notices, animations and timers run on the host clock, which moves when a test calls
 * advance, so timing is checked without real waiting. That clock is shared by the whole process
 * and is reset around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/HostTimers.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Button.h"
#include "host/ui/Keyboard.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TextField.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewTreeDump.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

// Records which view got the touches.
class GameView : public View {
public:
    using View::View;
    // Counts calls rather than the touches in the set, so a single tap is expected to add one here
    // and one in touchesEnded.
    void touchesBegan(const TouchSet& touches) override { ++began; }
    void touchesEnded(const TouchSet& touches) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// A view laid into the game's view that takes the touches landing on it.
class LaidInView : public GameView {
public:
    using GameView::GameView;
    // This answer is the sole difference from GameView, so a different touch target in a test can
    // come from nothing else.
    bool takesTouchesInsideRootView() const override { return true; }
};

// Sets up the window and game view that the tests share. The game is added first, so views added
// to the window later lie above it.
class ViewTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Timers left by an earlier test would otherwise fire in this test's advance calls.
        HostTimers::getMain().reset();
        window = std::make_shared<Window>(Rect{{0, 0}, {375, 667}});
        game = std::make_shared<GameView>(Rect{{0, 0}, {375, 667}});
        window->addSubview(game);
        window->makeKeyAndVisible();
    }
    void TearDown() override { HostTimers::getMain().reset(); }

    // The action keeps the raw taps pointer, so the counter must outlive the button. The parent
    // holds the button too, which lets a test drop the returned pointer.
    std::shared_ptr<Button> addButton(View& parent, Rect frame, int* taps) {
        auto button = Button::buttonWithType(Button::Type::Custom);
        button->setFrame(frame);
        button->addTarget(Control::Event::TouchUpInside, [taps](Control&) { ++*taps; });
        parent.addSubview(button);
        return button;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<GameView> game;
};

TEST_F(ViewTreeTest, TouchesGoToTheTopmostInteractiveViewElseToTheGame) {
    auto card = std::make_shared<View>(Rect{{50, 100}, {200, 200}});
    window->addSubview(card);
    int taps = 0;
    auto button = addButton(*card, Rect{{10, 10}, {100, 40}}, &taps);
    // A view over the button that lets touches through must not take them.
    auto overlay = std::make_shared<View>(Rect{{0, 0}, {375, 667}});
    overlay->setUserInteractionEnabled(false);
    window->addSubview(overlay);

    struct Case {
        const char* name;
        Point point;
        int taps;
        int gameTouches;
    };
    // The button's frame is relative to the card: 50 + 10 and 100 + 10 put it at x 60 to 160 and y
    // 110 to 150 on screen, so (110, 130) is its centre. The card spans x 50 to 250 and y 100 to
    // 300, so it swallows (200, 250) without a tap or a game touch.
    const std::vector<Case> cases = {
        {"on the button, under a pass-through overlay", {110, 130}, 1, 0},
        {"on the card beside the button", {200, 250}, 0, 0},
        {"outside the card", {10, 10}, 0, 1},
    };
    for (const Case& c : cases) {
        taps = 0;
        game->began = game->ended = 0;
        UiDriver::touchAt(c.point);
        EXPECT_EQ(taps, c.taps) << c.name;
        EXPECT_EQ(game->began, c.gameTouches) << c.name;
        EXPECT_EQ(game->ended, c.gameTouches) << c.name;
    }

    // Hidden and non-interactive views take nothing, so the tap falls to the card.
    for (auto change : {+[](View& v) { v.setHidden(true); }, +[](View& v) { v.setUserInteractionEnabled(false); }}) {
        // Undoes the previous round, so each round tests a single property. The plus signs in the
        // list turn two distinct lambda types into one function pointer type, which the braced
        // list needs.
        button->setHidden(false);
        button->setUserInteractionEnabled(true);
        change(*button);
        taps = 0;
        game->began = 0;
        UiDriver::touchAt(Point{110, 130});
        EXPECT_EQ(taps, 0);
        EXPECT_EQ(game->began, 0);
    }
}

TEST_F(ViewTreeTest, ViewsInsideTheGamesViewLeaveItsTouchesToItUnlessTheyTakeTheirOwn) {
    auto plain = std::make_shared<GameView>(Rect{{20, 500}, {100, 100}});
    auto taker = std::make_shared<LaidInView>(Rect{{200, 500}, {100, 100}});
    // Both views are children of the game, not of the window. The first tap falls inside plain (x
    // 20 to 120) and still goes to the game; the second falls inside taker (x 200 to 300) and
    // stays there.
    game->addSubview(plain);
    game->addSubview(taker);
    UiDriver::touchAt(Point{50, 550});
    EXPECT_EQ(game->began, 1);
    EXPECT_EQ(plain->began, 0);
    UiDriver::touchAt(Point{250, 550});
    EXPECT_EQ(game->began, 1);
    EXPECT_EQ(taker->began, 1);
    EXPECT_EQ(taker->ended, 1);
}

TEST_F(ViewTreeTest, AnActionThatRemovesItsButtonRunsOnceAndLeavesTheTreeWhole) {
    auto card = std::make_shared<View>(Rect{{0, 0}, {300, 300}});
    window->addSubview(card);
    int taps = 0;
    auto button = addButton(*card, Rect{{0, 0}, {100, 40}}, &taps);
    // The second action takes the card out of the window while the button's tap is still being
    // handled. The card is captured by reference and stays alive through the test's own pointer.
    button->addTarget(Control::Event::TouchUpInside, [&card](Control&) { card->removeFromSuperview(); });
    std::weak_ptr<Button> watch = button;
    // From here the card is what keeps the button alive. The pointer made by lock() below lasts
    // until the tap returns, so the reference passed in stays valid throughout.
    button.reset();
    ASSERT_TRUE(UiDriver::tap(*watch.lock()));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(card->getSuperview(), nullptr);
    // The one remaining subview is the game.
    EXPECT_EQ(window->getSubviews().size(), 1u);
}

TEST_F(ViewTreeTest, AButtonShowsTheTitleOfItsStateAndFallsBackToNormal) {
    auto button = Button::buttonWithType(Button::Type::Custom);
    button->setTitle("normal");
    button->setTitle("chosen", Control::kStateSelected);
    EXPECT_EQ(button->getCurrentTitle(), "normal");
    button->setSelected(true);
    EXPECT_EQ(button->getCurrentTitle(), "chosen");
    EXPECT_EQ(button->getTitleLabel().getText(), "chosen");
    // Highlighted while selected has no title of its own: the selected one serves.
    button->setHighlighted(true);
    EXPECT_EQ(button->getCurrentTitle(), "chosen");
    // Both flags are cleared first, so that disabled is the state being looked up. It has no title
    // of its own and falls back to the normal one.
    button->setSelected(false);
    button->setHighlighted(false);
    button->setEnabled(false);
    EXPECT_EQ(button->getCurrentTitle(), "normal");
}

TEST_F(ViewTreeTest, TypingGoesThroughTheChangeRuleAndRaisesTheKeyboardOnTheHostClock) {
    auto field = std::make_shared<TextField>(Rect{{20, 20}, {200, 40}});
    window->addSubview(field);
    // At most four characters, as a code field allows.
    field->setChangeRule([](TextField& f, size_t start, size_t length, const std::string& replacement) {
        // The rule sees the text before the change, and length is the part to be replaced. With
        // "1234" in the field, typing "5" gives 4 - 0 + 1 = 5, which is refused. Sizes count
        // bytes, which equal characters for these digits.
        return f.getText().size() - length + replacement.size() <= 4;
    });
    int changes = 0;
    field->addTarget(Control::Event::EditingChanged, [&changes](Control&) { ++changes; });
    std::vector<std::string> posted;
    std::vector<NotificationCenter::Token> tokens;
    for (const char* name : {Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide, Keyboard::kDidHide}) {
        // The observer copies the name but refers to the local list, so every token must be
        // removed before the test returns.
        tokens.push_back(NotificationCenter::getDefault().addObserver(name, [&posted, name] { posted.push_back(name); }));
    }

    // Six characters are offered one at a time. Four pass the rule and raise EditingChanged; the
    // two refused ones raise nothing, and the call still reports success.
    ASSERT_TRUE(UiDriver::type(*field, "123456"));
    EXPECT_EQ(field->getText(), "1234");
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(posted, std::vector<std::string>{Keyboard::kWillShow});
    // At 0.2 seconds the keyboard is still on its way up; by 0.3 seconds the second notice has
    // been posted.
    HostTimers::getMain().advance(0.2);
    EXPECT_EQ(posted.size(), 1u);
    HostTimers::getMain().advance(0.1);
    EXPECT_EQ(posted.back(), Keyboard::kDidShow);

    // Taking the field off screen gives the keyboard up.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    HostTimers::getMain().advance(0.25);
    EXPECT_EQ(posted, (std::vector<std::string>{Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide,
                                                Keyboard::kDidHide}));
    for (auto token : tokens) NotificationCenter::getDefault().removeObserver(token);
}

TEST_F(ViewTreeTest, AnEditableTextViewTakesTypingAndPastesWholeThroughItsRule) {
    auto text = std::make_shared<TextView>(Rect{{20, 100}, {300, 100}});
    window->addSubview(text);
    text->setChangeRule([](TextView& view, size_t, size_t length, const std::string& replacement) {
        // With "abc" present, pasting "def" gives 3 - 0 + 3 = 6 and is refused, while "de" gives
        // exactly 5 and passes.
        return view.getText().size() - length + replacement.size() <= 5;
    });
    std::vector<std::string> events;
    text->setEditingHandlers([&events](TextView&) { events.push_back("began"); },
                             [&events](TextView&) { events.push_back("ended"); },
                             [&events](TextView& view) { events.push_back(view.getText()); });
    ASSERT_TRUE(UiDriver::tap(*text));
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_TRUE(Keyboard::getShared().isShown());
    ASSERT_TRUE(UiDriver::type(*text, "abc"));
    // A paste past the limit is refused as a whole.
    EXPECT_FALSE(text->insertText("def"));
    EXPECT_TRUE(text->insertText("de"));
    EXPECT_EQ(text->getText(), "abcde");
    text->removeFromSuperview();
    EXPECT_FALSE(text->isFirstResponder());
    // Typing reports a change per character, the accepted paste reports one for both letters, and
    // the refused paste reports none. Typing after the tap adds no second "began", because the
    // view was already being edited.
    EXPECT_EQ(events, (std::vector<std::string>{"began", "a", "ab", "abc", "abcde", "ended"}));
    // A read-only text view never edits.
    auto shown = std::make_shared<TextView>(Rect{{20, 300}, {300, 100}});
    shown->setEditable(false);
    window->addSubview(shown);
    EXPECT_FALSE(shown->becomeFirstResponder());
    EXPECT_FALSE(UiDriver::type(*shown, "x"));
    HostTimers::getMain().advance(1.0);
}

TEST_F(ViewTreeTest, AnimationsChangeValuesAtOnceAndCompleteWhenTheirTimeHasPassed) {
    auto view = std::make_shared<View>(Rect{{0, 0}, {10, 10}});
    std::vector<std::string> order;
    // The frame change runs inside this call; the duration delays just the completion.
    View::animate(0.5, [&] { view->setFrame(Rect{{100, 0}, {10, 10}}); }, [&](bool) { order.push_back("slide"); });
    View::animate(0.3, nullptr, [&](bool) { order.push_back("fade"); });
    EXPECT_EQ(view->getFrame().origin.x, 100);
    HostTimers::getMain().advance(0.29);
    EXPECT_TRUE(order.empty());
    // The clock now stands at 0.59 seconds, past both durations. Completions come in order of
    // their end times, 0.3 before 0.5, although the slide was started first.
    HostTimers::getMain().advance(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"fade", "slide"}));
}

TEST_F(ViewTreeTest, RepeatingTimersFireOncePerIntervalInTimeOrderAndStopWhenCancelled) {
    std::vector<std::string> fired;
    // Declared before the call that sets it, because the callback refers to it in order to cancel
    // its own timer.
    HostTimers::TimerId tick = 0;
    int ticks = 0;
    tick = HostTimers::getMain().schedule(1.0, [&] {
        fired.push_back("tick");
        if (++ticks == 4) HostTimers::getMain().cancel(tick);
    }, 1.0);
    HostTimers::getMain().schedule(2.5, [&] { fired.push_back("once"); });
    // One large step must still play events in time order: ticks at 1 and 2, the single shot at
    // 2.5, ticks at 3 and 4. The fourth tick cancels the timer from inside its own callback, so
    // the remaining six seconds stay silent.
    HostTimers::getMain().advance(10.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"tick", "tick", "once", "tick", "tick"}));
    EXPECT_EQ(HostTimers::getMain().getPendingCount(), 0u);
}

TEST_F(ViewTreeTest, DragsMoveAScrollViewWithinItsContent) {
    auto scroll = std::make_shared<ScrollView>(Rect{{0, 0}, {100, 100}});
    // Content 250 high in a view 100 high leaves a largest offset of 150. Dragging up by 60 raises
    // the offset to 60, and the long drags stop at 150 and at 0.
    scroll->setContentSize(Size{100, 250});
    window->addSubview(scroll);
    UiDriver::drag(*scroll, 0, -60);
    EXPECT_EQ(scroll->getContentOffset().y, 60);
    UiDriver::drag(*scroll, 0, -500);
    EXPECT_EQ(scroll->getContentOffset().y, 150);
    UiDriver::drag(*scroll, 0, 500);
    EXPECT_EQ(scroll->getContentOffset().y, 0);
    // Subviews move with the content: a child at y 120 is on screen at 120 - offset.
    auto child = std::make_shared<View>(Rect{{0, 120}, {10, 10}});
    scroll->addSubview(child);
    UiDriver::scrollToEnd(*scroll);
    // The scroll view sits at the window's origin, so the child shows at 120 - 150 = -30.
    EXPECT_EQ(child->getScreenFrame().origin.y, -30);
}

TEST_F(ViewTreeTest, ATapOnALinkRunOfATextViewAsksTheLinkRule) {
    auto text = std::make_shared<TextView>(Rect{{0, 200}, {300, 60}});
    text->setEditable(false);
    // With no inset and no padding the first glyph starts at the view's left edge, so a width
    // measured by TextLayout can be used directly as a screen x.
    text->setTextContainerInset(EdgeInsets{});
    text->setLineFragmentPadding(0);
    text->setFont(Font::systemFont(14));
    AttributedString agreement;
    agreement.append({"请阅读", {}, {}, {}});
    // The last field is the string that the link rule receives when this run is tapped.
    agreement.append({"《用户协议》", Color{0, 0, 1, 1}, {}, "agreement"});
    text->setAttributedText(agreement);
    window->addSubview(text);
    std::vector<std::string> opened;
    text->setLinkRule([&opened](TextView&, const std::string& link) {
        opened.push_back(link);
        return false;
    });
    TextLayout::Style style;
    style.font = Font::systemFont(14);
    // Measured with the same font as the view, so this is where the link begins. Half of it lands
    // on plain text, and 20 points more lands inside the link. A y of 207 is 7 points below the
    // view's top, in the first line.
    const double lead = TextLayout::measure("请阅读", style).width;
    UiDriver::touchAt(Point{lead / 2, 207});
    EXPECT_TRUE(opened.empty());
    UiDriver::touchAt(Point{lead + 20, 207});
    EXPECT_EQ(opened, std::vector<std::string>{"agreement"});
    EXPECT_EQ(text->getText(), "请阅读《用户协议》");
}

TEST_F(ViewTreeTest, TheDumpListsClassKindGeometryAndStateTitle) {
    auto card = std::make_shared<View>(Rect{{10, 20}, {200, 100}});
    window->addSubview(card);
    int taps = 0;
    auto button = addButton(*card, Rect{{5, 6}, {50, 20}}, &taps);
    button->setTag(101);
    button->setTitle("OK");
    const std::string json = ViewTreeDump::toJson(*card);
    // The match is one unbroken piece of text, so it also fixes the order of the fields and the
    // number format. The screen frame adds the card's origin: 10 + 5 = 15 and 20 + 6 = 26.
    EXPECT_NE(json.find(R"("class":"UIButton","kind":"UIButton","frame":{"x":5.0,"y":6.0,"width":50.0,"height":20.0},)"
                        R"("screenFrame":{"x":15.0,"y":26.0,"width":50.0,"height":20.0},"hidden":false,"alpha":1.0,)"
                        R"("tag":101,"title":"OK","image":"","selected":false,"enabled":true)"),
              std::string::npos)
        << json;
    const std::string all = ViewTreeDump::toJson(Window::getVisibleWindows());
    // Finding the text at position 0 makes this a test of how the dump begins.
    EXPECT_EQ(all.rfind(R"({"windows":[{"class":"UIWindow")", 0), 0u) << all;
}

// A sheet over the game, made key and then hidden or dropped, hands the key back: what is
// shown in the key window afterwards is on the screen.
TEST_F(ViewTreeTest, AHiddenOrDroppedKeyWindowHandsTheKeyBack) {
    auto sheet = std::make_shared<Window>(Rect{{0, 0}, {375, 667}});
    sheet->setWindowLevel(Window::kLevelAlert);
    sheet->makeKeyAndVisible();
    auto page = std::make_shared<Window>(Rect{{0, 0}, {375, 667}});
    // Three windows have now been key in turn: the fixture's window, the sheet, then the page.
    // Hiding them from the last backwards must hand the key to the one before.
    page->makeKeyAndVisible();
    page->setHidden(true);
    EXPECT_EQ(Window::getKeyWindow(), sheet.get());
    sheet->setHidden(true);
    EXPECT_EQ(Window::getKeyWindow(), window.get());
    page->makeKeyAndVisible();
    // This drops the page's last owner in the test. The sheet is still hidden at this point, so
    // the key passes it by and returns to the fixture's window.
    page.reset();
    EXPECT_EQ(Window::getKeyWindow(), window.get());
    // Showing a window again does not make it key; that takes makeKeyAndVisible.
    sheet->setHidden(false);
    EXPECT_EQ(Window::getKeyWindow(), window.get());
}

}  // namespace
}  // namespace host
}  // namespace kite
