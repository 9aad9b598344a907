/*
 * Places equal-sized items in lines and keeps cells just for those that overlap the visible part
 * of the scroll view. reloadData() asks the data source for the count and computes a frame per
 * item; layoutVisibleCells() then compares those frames with the scroll offset, on reload, on
 * layout and on scrolling. Cells that leave go through recycle() into a pool, from which the data
 * source can take them back with dequeueReusableCell(). The count is read at reload alone, so a
 * change in the data shows after another reloadData().
 */
#include "host/ui/CollectionView.h"

#include <algorithm>

namespace kite {
namespace host {

CollectionView::CollectionView(Rect frame) : ScrollView(frame) {}

CollectionView::CollectionView(Rect frame, FlowLayout layout) : ScrollView(frame), _layout(layout) {}

// Takes the cell put back last under this identifier. Null means the pool has none, and the caller
// has to create a cell itself.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier) {
    auto found = _pool.find(identifier);
    if (found == _pool.end() || found->second.empty()) return nullptr;
    std::shared_ptr<CollectionViewCell> cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void CollectionView::reloadData() {
    // Set before the work starts, so a layout pass reached during the reload goes to
    // layoutVisibleCells() instead of starting a second reload.
    _loaded = true;
    // Walks a copy because recycle() erases from _visible, which would invalidate the iterator of
    // the loop.
    for (auto& [item, cell] : std::map<int, std::shared_ptr<CollectionViewCell>>(_visible)) recycle(item);
    _frames.clear();
    // A missing callback or a negative count gives an empty collection.
    const int count = _dataSource.numberOfItems ? std::max(0, _dataSource.numberOfItems(*this)) : 0;
    const double width = getFrame().size.width;
    const EdgeInsets& inset = _layout.sectionInset;
    const Size item = _layout.itemSize;
    double x = inset.left;
    double y = inset.top;
    // With the default layout, no insets and a width of 320, items start at x = 0, 60, 120, 180
    // and 240; the next would end at 300 + 50 = 350, so item 5 wraps to x = 0, y = 60.
    for (int i = 0; i < count; ++i) {
        // The first item of a line always fits, however narrow the view.
        if (x > inset.left && x + item.width > width - inset.right) {
            x = inset.left;
            y += item.height + _layout.minimumLineSpacing;
        }
        _frames.push_back(Rect{Point{x, y}, item});
        x += item.width + _layout.minimumInteritemSpacing;
    }
    // y is the top of the last line, so its height is still to be added: ten items of the example
    // above give 60 + 50 = 110. An empty collection is as high as its two vertical insets.
    const double bottom = count > 0 ? y + item.height + inset.bottom : inset.top + inset.bottom;
    setContentSize(Size{width, bottom});
    // Read after the new content size is set. If the content has shrunk, the vertical offset is
    // pulled back so that the view does not stay scrolled past the end; the horizontal one is
    // kept.
    const Point max = getMaxContentOffset();
    if (getContentOffset().y > max.y) setBoundsOrigin(Point{getContentOffset().x, max.y});
    layoutVisibleCells();
}

// An index out of range gives a rectangle of zero size at the origin, not an error.
Rect CollectionView::frameForItem(int item) const {
    return item >= 0 && item < numberOfItems() ? _frames[static_cast<size_t>(item)] : Rect{};
}

// Null for an item without a cell at the moment, which includes valid items that are off screen.
// The pointer is borrowed: the cell may later be recycled and shown for another item.
CollectionViewCell* CollectionView::cellForItem(int item) const {
    auto found = _visible.find(item);
    return found != _visible.end() ? found->second.get() : nullptr;
}

void CollectionView::recycle(int item) {
    auto found = _visible.find(item);
    if (found == _visible.end()) return;
    // This copy keeps the cell alive between its removal from _visible and its entry in the pool.
    std::shared_ptr<CollectionViewCell> cell = found->second;
    _visible.erase(found);
    cell->removeFromSuperview();
    _pool[cell->getReuseIdentifier()].push_back(cell);
}

void CollectionView::layoutVisibleCells() {
    const double top = getContentOffset().y;
    const double bottom = top + getFrame().size.height;
    // Strict comparisons leave out items that merely touch an edge: with top = 60 and a height of
    // 100, one ending at y = 60 and one starting at y = 160 are both off screen.
    auto onScreen = [top, bottom](const Rect& rect) { return rect.maxY() > top && rect.origin.y < bottom; };
    // Collected first and recycled after the loop, since recycle() erases from the map being
    // walked.
    std::vector<int> leaving;
    for (const auto& [item, cell] : _visible) {
        // The index test has to come first: it keeps an item past the end of _frames from being
        // looked up there.
        if (item >= numberOfItems() || !onScreen(_frames[static_cast<size_t>(item)])) leaving.push_back(item);
    }
    // Done before new cells are requested, so the cells that leave can be dequeued again in the
    // same pass.
    for (int item : leaving) recycle(item);
    if (!_dataSource.cellForItem) return;
    for (int item = 0; item < numberOfItems(); ++item) {
        const Rect& frame = _frames[static_cast<size_t>(item)];
        if (!onScreen(frame) || _visible.count(item) != 0) continue;
        std::shared_ptr<CollectionViewCell> cell = _dataSource.cellForItem(*this, item);
        // An item refused a cell stays out of _visible, so the next pass asks for it again.
        if (!cell) continue;
        cell->setFrame(frame);
        addSubview(cell);
        _visible[item] = cell;
    }
}

// The first layout pass loads the data, so a collection shows its items even if nobody has called
// reloadData().
void CollectionView::layoutSubviews() {
    if (!_loaded) {
        reloadData();
        return;
    }
    layoutVisibleCells();
}

void CollectionView::touchesEnded(const TouchSet& touches) {
    Point point;
    // The delegate is tested first, so without a handler the touch is not examined. The point is
    // compared with _frames below and so has to be in content coordinates.
    if (!_delegate.didSelectItem || !endedAsTap(touches, point)) return;
    for (int item = 0; item < numberOfItems(); ++item) {
        if (_frames[static_cast<size_t>(item)].contains(point)) {
            _delegate.didSelectItem(*this, item);
            // Leaves at once: the handler may have called reloadData(), which rebuilds the _frames
            // this loop walks. A tap in the spacing between items matches no frame and selects
            // nothing.
            return;
        }
    }
}

}  // namespace host
}  // namespace kite
