/*
 * Lays out rows from data source and delegate callbacks and keeps cells just for the rows in view.
 * reloadData rebuilds the row positions in _rows, places header and footers, and sets the content
 * size; layoutVisibleCells then matches cells to the offset, also after each scroll. Cells move
 * between _visible and _pool, from which the data source can take them back with
 * dequeueReusableCell. Touches that end as taps are turned into a row and selected.
 */
#include "host/ui/TableView.h"

#include <algorithm>

#include "host/ui/LoadMoreFooter.h"

namespace kite {
namespace host {

TableView::TableView(Rect frame) : ScrollView(frame) {}

TableView::~TableView() = default;

// Null removes the header. The reload is needed because the header's height shifts the rows below
// it.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (_headerView) _headerView->removeFromSuperview();
    _headerView = std::move(view);
    if (_headerView) addSubview(_headerView);
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (_footerView) _footerView->removeFromSuperview();
    _footerView = std::move(view);
    if (_footerView) addSubview(_footerView);
    reloadData();
}

void TableView::setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer) {
    if (_loadMoreFooter) _loadMoreFooter->removeFromSuperview();
    _loadMoreFooter = std::move(footer);
    if (_loadMoreFooter) addSubview(_loadMoreFooter);
    reloadData();
}

// Hands out the cell recycled last under this identifier and removes it from the pool. Null means
// the pool has none, so the caller has to make one.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto found = _pool.find(identifier);
    if (found == _pool.end() || found->second.empty()) return nullptr;
    std::shared_ptr<TableViewCell> cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfRows(int section) const {
    if (!_dataSource.numberOfRows) return 0;
    // The callback takes a non-const table, hence the cast; a negative count is taken as 0.
    return std::max(0, _dataSource.numberOfRows(const_cast<TableView&>(*this), section));
}

// Stacks the rows of all sections below the header. With a header of 50 and rows of 44 and 60, the
// tops are 50 and 94 and _rowsBottom is 154. Without a numberOfSections callback there is one
// section.
void TableView::computeRows() {
    _rows.clear();
    double top = _headerView ? _headerView->getFrame().size.height : 0.0;
    const int sections = _dataSource.numberOfSections ? std::max(0, _dataSource.numberOfSections(*this)) : 1;
    for (int section = 0; section < sections; ++section) {
        const int rows = numberOfRows(section);
        for (int row = 0; row < rows; ++row) {
            const IndexPath path{section, row};
            const double height = _delegate.heightForRow ? _delegate.heightForRow(*this, path) : _rowHeight;
            _rows.push_back(Row{path, top, height});
            top += height;
        }
    }
    _rowsBottom = top;
}

void TableView::reloadData() {
    // Set first, so a layoutSubviews call during the reload does not start another reload.
    _loaded = true;
    // Loops over a copy because recycle erases from _visible. All cells go back to the pool, so
    // that every row in view is asked for afresh.
    for (auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(_visible)) recycle(path);
    computeRows();
    const double width = getFrame().size.width;
    if (_headerView) _headerView->setFrame(Rect{Point{}, Size{width, _headerView->getFrame().size.height}});
    double bottom = _rowsBottom;
    if (_footerView) {
        _footerView->setFrame(Rect{Point{0.0, bottom}, Size{width, _footerView->getFrame().size.height}});
        bottom += _footerView->getFrame().size.height;
    }
    if (_loadMoreFooter) {
        _loadMoreFooter->setFrame(Rect{Point{0.0, bottom}, Size{width, LoadMoreFooter::kHeight}});
        bottom += LoadMoreFooter::kHeight;
    }
    setContentSize(Size{width, bottom});
    // Rows that are gone leave the offset past the end: come back within the content.
    const Point max = getMaxContentOffset();
    // Sets the origin directly rather than through setContentOffset, so didScroll is not called
    // and a reload does not trigger the load-more footer.
    if (getContentOffset().y > max.y) setBoundsOrigin(Point{getContentOffset().x, max.y});
    layoutVisibleCells();
}

void TableView::recycle(const IndexPath& path) {
    auto found = _visible.find(path);
    if (found == _visible.end()) return;
    // This reference keeps the cell alive while the map and the superview let go of it.
    std::shared_ptr<TableViewCell> cell = found->second;
    _visible.erase(found);
    cell->removeFromSuperview();
    cell->setSelected(false);
    _pool[cell->getReuseIdentifier()].push_back(cell);
}

// Recycles cells that left the view before asking for new ones, so the same pass can reuse them. A
// row touching an edge is outside: at offset 100 and height 400, a row ending at 100 or starting
// at 500 gets no cell.
void TableView::layoutVisibleCells() {
    const double top = getContentOffset().y;
    const double bottom = top + getFrame().size.height;
    // Collected first, since erasing from _visible inside the loop would invalidate its iterator.
    std::vector<IndexPath> leaving;
    for (const auto& [path, cell] : _visible) {
        const Rect rect = rectForRow(path);
        if (rect.maxY() <= top || rect.origin.y >= bottom || rect.size.height <= 0) leaving.push_back(path);
    }
    for (const IndexPath& path : leaving) recycle(path);
    if (!_dataSource.cellForRow) return;
    for (const Row& row : _rows) {
        if (row.top + row.height <= top || row.top >= bottom || row.height <= 0) continue;
        // Rows that already have a cell keep it; the data source is asked just for rows coming
        // into view.
        if (_visible.count(row.path) != 0) continue;
        // Runs while _rows is being walked, so the callback must not call reloadData, which
        // rebuilds that list.
        std::shared_ptr<TableViewCell> cell = _dataSource.cellForRow(*this, row.path);
        // A row without a cell is not recorded and is asked for again at the next layout.
        if (!cell) continue;
        cell->setFrame(Rect{Point{0.0, row.top}, Size{getFrame().size.width, row.height}});
        cell->layoutSubviews();
        // Below the header and footers, which stay on top.
        insertSubview(cell, 0);
        _visible[row.path] = cell;
    }
}

// Null for a row that is out of view, even if the row exists.
TableViewCell* TableView::cellForRow(const IndexPath& path) const {
    auto found = _visible.find(path);
    return found != _visible.end() ? found->second.get() : nullptr;
}

std::vector<TableViewCell*> TableView::getVisibleCells() const {
    std::vector<TableViewCell*> cells;
    for (const auto& [path, cell] : _visible) cells.push_back(cell.get());
    return cells;
}

Rect TableView::rectForRow(const IndexPath& path) const {
    for (const Row& row : _rows) {
        if (row.path == path) return Rect{Point{0.0, row.top}, Size{getFrame().size.width, row.height}};
    }
    return Rect{};
}

bool TableView::indexPathForPoint(Point point, IndexPath& path) const {
    for (const Row& row : _rows) {
        // Only the height counts. A point on the border of two rows belongs to the lower one, and
        // header or footers match no row, which leaves path untouched.
        if (point.y >= row.top && point.y < row.top + row.height) {
            path = row.path;
            return true;
        }
    }
    return false;
}

// The delegate is told even when the row has no cell at the moment; a cell in view is marked
// first.
void TableView::selectRow(const IndexPath& path) {
    if (TableViewCell* cell = cellForRow(path)) cell->setSelected(true);
    if (_delegate.didSelectRow) _delegate.didSelectRow(*this, path);
}

void TableView::layoutSubviews() {
    // The first layout loads the rows; later ones only follow size changes.
    if (!_loaded) {
        reloadData();
        return;
    }
    layoutVisibleCells();
}

void TableView::touchesEnded(const TouchSet& touches) {
    Point point;
    IndexPath path;
    if (endedAsTap(touches, point) && indexPathForPoint(point, path)) selectRow(path);
}

void TableView::didScroll() {
    layoutVisibleCells();
    if (!_loadMoreFooter || _loadMoreFooter->getState() != LoadMoreFooter::State::Idle) return;
    // Content that fits the view has a largest offset of 0, so offset 0 already counts as the end.
    // beginRefreshing leaves the idle state, which stops further scrolls at the check above.
    if (getContentOffset().y >= getMaxContentOffset().y) _loadMoreFooter->beginRefreshing();
}

}  // namespace host
}  // namespace kite
