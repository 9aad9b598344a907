/*
 * Checks that scrolling lists and grids build cells only as needed, reuse them, and tell a tap
 * from a drag. The table fixture's closures read the row count, count the cells they create and
 * record the chosen rows, so a test changes the count, calls reloadData and compares. UiDriver
 * supplies the drags and taps. A load-more footer and a grid with a flow layout are tested in the
 * same way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/ui/LoadMoreFooter.h"
#include "host/ui/TableView.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<Window>(Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        table = std::make_shared<TableView>(Rect{{0, 100}, {375, 220}});
        table->setDataSource(TableView::DataSource{
            nullptr, [this](TableView&, int) { return rows; },
            [this](TableView& view, const IndexPath& path) {
                // The pool is asked first and gives null when it has no cell to spare. Only then
                // is a cell created and counted, so the count shows how well reuse works.
                auto cell = view.dequeueReusableCell("cell");
                if (!cell) {
                    cell = std::make_shared<TableViewCell>("cell");
                    ++made;
                }
                // Set for reused cells too, since they still carry the text of their former row.
                cell->getTextLabel().setText("order " + std::to_string(path.row));
                return cell;
            }});
        table->setDelegate(TableView::Delegate{nullptr, [this](TableView&, const IndexPath& path) {
                                                   chosen.push_back(path.row);
                                               }});
        window->addSubview(table);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    int rows = 30;
    int made = 0;
    std::vector<int> chosen;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCellsAndScrolledAwayCellsAreReused) {
    table->reloadData();
    // 220 points of 44-point rows: five rows.
    EXPECT_EQ(table->getVisibleCells().size(), 5u);
    EXPECT_EQ(table->getContentSize().height, 30 * 44);
    // Twenty drags of 60 points ask for 1200, more than the largest offset of 1320 - 220 = 1100,
    // so the walk covers the whole table. Off the row grid a sixth row shows: at offset 60 the
    // view spans 60 to 280 and touches rows 1 to 6.
    for (int step = 0; step < 20; ++step) UiDriver::drag(*table, 0, -60);
    EXPECT_LE(made, 7);
    EXPECT_LE(table->getVisibleCells().size(), 6u);
    UiDriver::scrollToEnd(*table);
    ASSERT_NE(table->cellForRow(IndexPath{0, 29}), nullptr);
    EXPECT_EQ(table->cellForRow(IndexPath{0, 29})->getTextLabel().getText(), "order 29");
    EXPECT_EQ(table->cellForRow(IndexPath{0, 0}), nullptr);
}

TEST_F(TableViewTest, ATapOnACellChoosesItsRowAndADragDoesNot) {
    table->reloadData();
    auto selector = ViewSelector::parse("UITableView UITableViewCell UILabel[text=\"order 2\"]");
    // Only rows 0 to 4 have cells at this point, so a single label can match.
    View* label = selector->findIn({window.get()});
    ASSERT_NE(label, nullptr);
    // The label takes no touches: the tap lands on the cell and goes up to the table.
    UiDriver::tap(*label);
    EXPECT_EQ(chosen, std::vector<int>{2});
    // A negative distance moves the content up, so the offset grows to 40. The drag starts on the
    // same cell as the tap but must not choose it again.
    UiDriver::drag(*label, 0, -40);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(table->getContentOffset().y, 40);
}

TEST_F(TableViewTest, TheLoadMoreFooterLoadsOncePerArrivalAtTheEnd) {
    int loads = 0;
    auto footer = std::make_shared<LoadMoreFooter>([&loads] { ++loads; });
    table->setLoadMoreFooter(footer);
    // The footer sits below the last row and adds its own height to the content.
    EXPECT_EQ(table->getContentSize().height, 30 * 44 + LoadMoreFooter::kHeight);
    UiDriver::drag(*table, 0, -100);
    EXPECT_EQ(loads, 0);
    UiDriver::scrollToEnd(*table);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->getState(), LoadMoreFooter::State::Refreshing);
    // The first load has not ended, so leaving the end and coming back must not start another one.
    UiDriver::drag(*table, 0, 50);
    UiDriver::scrollToEnd(*table);
    EXPECT_EQ(loads, 1);
    // The next page came: more rows, and the footer may load again.
    rows = 40;
    table->reloadData();
    // Ten more rows put the end 440 points lower, and ending the refresh arms the footer again, so
    // the next scroll counts as a new arrival.
    footer->endRefreshing();
    UiDriver::scrollToEnd(*table);
    EXPECT_EQ(loads, 2);
    // From here on arrivals load nothing, but the footer stays in the view tree, as the last check
    // shows.
    footer->endRefreshingWithNoMoreData();
    UiDriver::drag(*table, 0, 50);
    UiDriver::scrollToEnd(*table);
    EXPECT_EQ(loads, 2);
    EXPECT_NE(ViewSelector::parse("LoadMoreFooter")->findIn({window.get()}), nullptr);
}

}  // namespace
}  // namespace host
}  // namespace kite

#include "host/ui/CollectionView.h"

namespace kite {
namespace host {
namespace {

// Covers line breaking, hit testing and cell reuse of the grid with nine items of 70 by 70 in a
// view 335 wide.
TEST(CollectionViewTest, TheFlowLayoutFillsLinesAndTapsChooseTheirItem) {
    Window window(Rect{{0, 0}, {375, 667}});
    window.makeKeyAndVisible();
    CollectionView::FlowLayout layout;
    layout.itemSize = Size{70, 70};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 12;
    layout.sectionInset = EdgeInsets{5, 15, 5, 15};
    auto collection = std::make_shared<CollectionView>(Rect{{0, 0}, {335, 200}}, layout);
    // The data source holds this by reference, so a new value takes effect at the next reloadData.
    int items = 9;
    int made = 0;
    std::vector<int> chosen;
    collection->setDataSource(CollectionView::DataSource{
        [&items](CollectionView&) { return items; },
        [&made](CollectionView& view, int) {
            auto cell = view.dequeueReusableCell("cell");
            if (!cell) {
                cell = std::make_shared<CollectionViewCell>("cell");
                ++made;
            }
            return cell;
        }});
    collection->setDelegate(CollectionView::Delegate{[&chosen](CollectionView&, int item) { chosen.push_back(item); }});
    window.addSubview(collection);
    collection->reloadData();
    // A fourth item would end at 15 + 4 x 70 + 3 x 10 = 325, past 335 - 15: three a line.
    EXPECT_EQ(collection->frameForItem(2).origin.x, 175);
    EXPECT_EQ(collection->frameForItem(3).origin.x, 15);
    EXPECT_EQ(collection->frameForItem(3).origin.y, 5 + 70 + 12);
    // Nine items at three a line make three lines with two gaps between them and an inset at
    // either end: 244. The third line starts at 5 + 2 x 82 = 169, above the bottom edge at 200.
    EXPECT_EQ(collection->getContentSize().height, 5 + 3 * 70 + 2 * 12 + 5);
    // Two lines and some of the third are on screen: every item has a cell.
    EXPECT_EQ(made, 9);
    // The centre of item 4, second in the second line: one step of 70 + 10 across, one of 70 + 12
    // down, and half an item more each way.
    UiDriver::touchAt(Point{15 + 80 + 35, 5 + 82 + 35});
    EXPECT_EQ(chosen, std::vector<int>{4});
    // Fewer items: the cells of the gone ones go back to the pool and are used again.
    items = 2;
    collection->reloadData();
    items = 9;
    collection->reloadData();
    // Two cells stayed in use and the other seven came from the pool, so none was created.
    EXPECT_EQ(made, 9);
    // A cell taken from the pool must also be put back into the collection, or it would exist
    // without being shown.
    EXPECT_EQ(collection->cellForItem(8)->getSuperview(), collection.get());
}

}  // namespace
}  // namespace host
}  // namespace kite
