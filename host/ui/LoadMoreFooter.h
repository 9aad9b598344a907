#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace host {

// The automatic load-more footer of the pull-to-refresh view: when its table is scrolled
// to the end while it is idle, it starts refreshing and calls its action; the page sets
// it back to idle, or to no more data, when the answer came.
class LoadMoreFooter : public View {
public:
    enum class State { Idle, Refreshing, NoMoreData };
    static constexpr double kHeight = 44.0;

    explicit LoadMoreFooter(std::function<void()> action);
    std::string getClassName() const override { return "LoadMoreFooter"; }
    void describe(Attributes& attributes) const override;

    State getState() const { return _state; }
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    static const char* stateName(State state);

private:
    void setState(State state);

    std::function<void()> _action;
    State _state = State::Idle;
    std::shared_ptr<Label> _label;
};

}  // namespace host
}  // namespace kite
