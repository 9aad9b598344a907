#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/ScrollView.h"
#include "host/ui/TableViewCell.h"

namespace kite {
namespace host {

class LoadMoreFooter;

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator<(const IndexPath& other) const {
        return section != other.section ? section < other.section : row < other.row;
    }
    bool operator==(const IndexPath& other) const { return section == other.section && row == other.row; }
};

// Rows from a data source, laid out one under the other; only the rows on screen have
// cells, and cells that scroll away wait in a pool by reuse identifier.
class TableView : public ScrollView {
public:
    struct DataSource {
        std::function<int(TableView&)> numberOfSections;
        std::function<int(TableView&, int section)> numberOfRows;
        std::function<std::shared_ptr<TableViewCell>(TableView&, const IndexPath&)> cellForRow;
    };
    struct Delegate {
        std::function<double(TableView&, const IndexPath&)> heightForRow;
        std::function<void(TableView&, const IndexPath&)> didSelectRow;
    };

    explicit TableView(Rect frame = Rect{});
    ~TableView() override;
    std::string getKind() const override { return "UITableView"; }

    void setDataSource(DataSource source) { _dataSource = std::move(source); }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    double getRowHeight() const { return _rowHeight; }
    void setRowHeight(double height) { _rowHeight = height; }
    void setTableHeaderView(std::shared_ptr<View> view);
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& getTableFooterView() const { return _footerView; }
    // The footer of the pull-to-refresh view, under the last row.
    void setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer);
    const std::shared_ptr<LoadMoreFooter>& getLoadMoreFooter() const { return _loadMoreFooter; }

    // A pooled cell of the identifier, or null when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    void reloadData();
    int numberOfRows(int section) const;
    // The cell of a row on screen, or null.
    TableViewCell* cellForRow(const IndexPath& path) const;
    std::vector<TableViewCell*> getVisibleCells() const;
    Rect rectForRow(const IndexPath& path) const;
    // The row under a point of the content, if any.
    bool indexPathForPoint(Point point, IndexPath& path) const;
    void selectRow(const IndexPath& path);

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches) override;

protected:
    void didScroll() override;

private:
    struct Row {
        IndexPath path;
        double top;
        double height;
    };
    void computeRows();
    void layoutVisibleCells();
    void recycle(const IndexPath& path);

    DataSource _dataSource;
    Delegate _delegate;
    double _rowHeight = 44.0;
    std::shared_ptr<View> _headerView;
    std::shared_ptr<View> _footerView;
    std::shared_ptr<LoadMoreFooter> _loadMoreFooter;
    std::vector<Row> _rows;
    double _rowsBottom = 0.0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> _visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> _pool;
    bool _loaded = false;
};

}  // namespace host
}  // namespace kite
