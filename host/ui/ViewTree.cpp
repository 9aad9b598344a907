/*
 * Keeps the links between views, their hidden flags and their alphas in one flat list of nodes,
 * looked up by the view's address. Setters and insertions create a node on demand, while getters
 * answer with defaults for a view that has none. Ownership runs downwards: a superview's node
 * holds shared pointers to its subviews, and the link back up is a plain pointer, so both sides
 * have to be changed together.
 */
#include "host/ui/ViewTree.h"

#include <algorithm>

#include "host/ui/Window.h"

namespace kite {
namespace host {

ViewTree& ViewTree::getInstance() {
    // Never destroyed: the views it holds (the GL view among them) must not go down with
    // the process's static objects, after the GL driver and the run loop they use.
    static ViewTree* tree = new ViewTree();
    return *tree;
}

ViewTree::Node* ViewTree::find(const View* view) {
    auto it = std::find_if(_nodes.begin(), _nodes.end(), [view](const Node& n) { return n.view == view; });
    return it == _nodes.end() ? nullptr : &*it;
}

const ViewTree::Node* ViewTree::find(const View* view) const {
    auto it = std::find_if(_nodes.begin(), _nodes.end(), [view](const Node& n) { return n.view == view; });
    return it == _nodes.end() ? nullptr : &*it;
}

// The reference holds only until the list next grows or shrinks, because adding a node can move
// all the others. Look it up again after another call to this method.
ViewTree::Node& ViewTree::node(const View* view) {
    if (Node* existing = find(view)) return *existing;
    Node created;
    created.view = view;
    _nodes.push_back(std::move(created));
    return _nodes.back();
}

void ViewTree::addSubview(View* superview, std::shared_ptr<View> view) {
    if (superview == nullptr || view == nullptr) return;
    // Taking the view out first keeps it under one superview at a time. Adding it again to the
    // same superview moves it to the front. The shared pointer passed in keeps it alive in
    // between.
    removeFromSuperview(view.get());
    node(view.get()).superview = superview;
    view->setWindow(superview->getWindow() != nullptr ? superview->getWindow() : dynamic_cast<Window*>(superview));
    node(superview).subviews.push_back(std::move(view));
}

bool ViewTree::insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<View>& sibling) {
    if (view == nullptr || sibling == nullptr) return false;
    View* superview = getSuperview(sibling.get());
    if (superview == nullptr) {
        // A window's root view is shown by the window without being one of its subviews here.
        superview = sibling->getWindow();
        if (superview == nullptr) return false;
        node(sibling.get()).superview = superview;
        node(superview).subviews.push_back(sibling);
    }
    // Removal comes before the sibling is located, since the view may already be in the same list:
    // [view, other, sibling] turns into [other, view, sibling].
    removeFromSuperview(view.get());
    node(view.get()).superview = superview;
    view->setWindow(sibling->getWindow());
    // Taken only after the view's own node exists, as creating that node could move this list's
    // owner.
    auto& subviews = node(superview).subviews;
    auto at = std::find(subviews.begin(), subviews.end(), sibling);
    subviews.insert(at, std::move(view));
    return true;
}

void ViewTree::removeFromSuperview(View* view) {
    Node* child = find(view);
    if (child == nullptr || child->superview == nullptr) return;
    Node* parent = find(child->superview);
    child->superview = nullptr;
    if (parent == nullptr) return;
    auto& subviews = parent->subviews;
    auto at = std::find_if(subviews.begin(), subviews.end(), [view](const auto& v) { return v.get() == view; });
    if (at == subviews.end()) return;
    // Holds what may be the last reference, so that the view outlives the erase and can still be
    // told it has no window. Its node stays, and with it the hidden flag and alpha, for when it is
    // added again.
    std::shared_ptr<View> held = std::move(*at);
    subviews.erase(at);
    held->setWindow(nullptr);
}

View* ViewTree::getSuperview(const View* view) const {
    const Node* n = find(view);
    return n == nullptr ? nullptr : n->superview;
}

std::vector<View*> ViewTree::getSubviews(const View* view) const {
    std::vector<View*> out;
    if (const Node* n = find(view)) {
        for (const auto& subview : n->subviews) out.push_back(subview.get());
    }
    return out;
}

bool ViewTree::isHidden(const View* view) const {
    const Node* n = find(view);
    return n != nullptr && n->hidden;
}

void ViewTree::setHidden(const View* view, bool hidden) { node(view).hidden = hidden; }

double ViewTree::getAlpha(const View* view) const {
    const Node* n = find(view);
    return n == nullptr ? 1.0 : n->alpha;
}

// Values outside the range are pulled to its ends: 1.5 is kept as 1 and -0.2 as 0.
void ViewTree::setAlpha(const View* view, double alpha) { node(view).alpha = std::clamp(alpha, 0.0, 1.0); }

void ViewTree::forget(const View* view) {
    removeFromSuperview(const_cast<View*>(view));
    // The subviews' links up are plain pointers and would dangle once the view is gone. Erasing
    // its node then lets go of the subviews it held.
    for (Node& n : _nodes) {
        if (n.superview == view) n.superview = nullptr;
    }
    _nodes.erase(std::remove_if(_nodes.begin(), _nodes.end(), [view](const Node& n) { return n.view == view; }),
                 _nodes.end());
}

}  // namespace host
}  // namespace kite
