#pragma once

#include <memory>
#include <vector>

#include "host/ui/View.h"

namespace kite {
namespace host {

// The superview, ordered subviews (back to front), hidden flag and alpha of views, kept
// beside the views themselves. A view in the tree is held by its superview until it is
// removed; a root view that is not in the tree counts as a subview of its window.
class ViewTree {
public:
    static ViewTree& getInstance();

    void addSubview(View* superview, std::shared_ptr<View> view);
    // Directly behind `sibling` in the sibling's superview; nothing without one.
    bool insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview(View* view);

    View* getSuperview(const View* view) const;
    // Back to front.
    std::vector<View*> getSubviews(const View* view) const;

    bool isHidden(const View* view) const;
    void setHidden(const View* view, bool hidden);
    double getAlpha(const View* view) const;
    void setAlpha(const View* view, double alpha);

    // Drops everything the tree keeps of a view that goes away.
    void forget(const View* view);

private:
    struct Node {
        const View* view = nullptr;
        View* superview = nullptr;
        std::vector<std::shared_ptr<View>> subviews;
        bool hidden = false;
        double alpha = 1.0;
    };
    Node* find(const View* view);
    const Node* find(const View* view) const;
    Node& node(const View* view);

    std::vector<Node> _nodes;
};

}  // namespace host
}  // namespace kite
