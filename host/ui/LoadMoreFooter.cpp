/*
 * Runs the footer's small state machine and shows the state as a line of text. beginRefreshing
 * goes from idle to refreshing and calls the action; the action's owner later ends that with
 * endRefreshing or endRefreshingWithNoMoreData. No more data lasts until resetNoMoreData.
 */
#include "host/ui/LoadMoreFooter.h"

namespace kite {
namespace host {

LoadMoreFooter::LoadMoreFooter(std::function<void()> action)
    : View(Rect{Point{}, Size{0.0, kHeight}}), _action(std::move(action)), _label(std::make_shared<Label>()) {
    _label->setFont(Font::systemFont(14.0));
    _label->setTextColor(Color::lightGray());
    _label->setTextAlignment(TextAlignment::Center);
    addSubview(_label);
    // The state is idle already; the call is for the label's text.
    setState(State::Idle);
}

void LoadMoreFooter::describe(Attributes& attributes) const {
    attributes.emplace_back("text", _label->getText());
    attributes.emplace_back("state", std::string(stateName(_state)));
}

const char* LoadMoreFooter::stateName(State state) {
    switch (state) {
        case State::Idle: return "idle";
        case State::Refreshing: return "refreshing";
        case State::NoMoreData: return "no-more-data";
    }
    return "idle";
}

void LoadMoreFooter::setState(State state) {
    _state = state;
    // In the language of the SDK's screens.
    _label->setText(state == State::Idle ? "上拉加载更多" : state == State::Refreshing ? "加载中…" : "没有更多了");
    _label->setFrame(getBounds());
    changed();
}

void LoadMoreFooter::beginRefreshing() {
    // Keeps repeated scrolling from starting a second load while one runs, or after the data ran
    // out.
    if (_state != State::Idle) return;
    // Set before the action runs, so an action that finishes at once finds the refreshing state
    // and endRefreshing takes effect.
    setState(State::Refreshing);
    if (_action) _action();
}

void LoadMoreFooter::endRefreshing() {
    // Does nothing after no more data was set, so a late call cannot reopen the footer.
    if (_state == State::Refreshing) setState(State::Idle);
}

void LoadMoreFooter::endRefreshingWithNoMoreData() { setState(State::NoMoreData); }

void LoadMoreFooter::resetNoMoreData() {
    if (_state == State::NoMoreData) setState(State::Idle);
}

}  // namespace host
}  // namespace kite
