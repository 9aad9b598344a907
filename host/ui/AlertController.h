#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/ViewController.h"

namespace kite {
namespace host {

class Button;

// A small panel over the screen with a title, a message and one button per action; a tap
// on a button takes the alert away and then runs that action's handler.
class AlertController : public ViewController {
public:
    enum class Style { Alert, ActionSheet };
    struct Action {
        enum class Style { Default, Cancel, Destructive };
        std::string title;
        Style style = Style::Default;
        std::function<void()> handler;
    };

    static std::shared_ptr<AlertController> alertControllerWithTitle(const std::string& title,
                                                                     const std::string& message, Style style);
    AlertController(std::string title, std::string message, Style style);

    void addAction(Action action) { _actions.push_back(std::move(action)); }
    const std::vector<Action>& getActions() const { return _actions; }
    const std::string& getTitle() const { return _title; }
    const std::string& getMessage() const { return _message; }
    Style getPreferredStyle() const { return _style; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<Button> buttonFor(size_t index);

    std::string _title;
    std::string _message;
    Style _style;
    std::vector<Action> _actions;
    std::shared_ptr<View> _panel;
};

}  // namespace host
}  // namespace kite
