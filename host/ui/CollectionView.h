#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/CollectionViewCell.h"
#include "host/ui/ScrollView.h"

namespace kite {
namespace host {

// Items of one size placed by the flow layout: left to right within the section insets,
// a new line when the next item does not fit, lines one under the other; only the items
// on screen have cells, the others wait in a pool by reuse identifier.
class CollectionView : public ScrollView {
public:
    struct FlowLayout {
        Size itemSize{50.0, 50.0};
        double minimumInteritemSpacing = 10.0;
        double minimumLineSpacing = 10.0;
        EdgeInsets sectionInset;
    };
    struct DataSource {
        std::function<int(CollectionView&)> numberOfItems;
        std::function<std::shared_ptr<CollectionViewCell>(CollectionView&, int item)> cellForItem;
    };
    struct Delegate {
        std::function<void(CollectionView&, int item)> didSelectItem;
    };

    explicit CollectionView(Rect frame = Rect{});
    CollectionView(Rect frame, FlowLayout layout);
    std::string getKind() const override { return "UICollectionView"; }

    void setDataSource(DataSource source) { _dataSource = std::move(source); }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    const FlowLayout& getLayout() const { return _layout; }

    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier);
    void reloadData();
    int numberOfItems() const { return static_cast<int>(_frames.size()); }
    Rect frameForItem(int item) const;
    CollectionViewCell* cellForItem(int item) const;

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches) override;

protected:
    void didScroll() override { layoutVisibleCells(); }

private:
    void layoutVisibleCells();
    void recycle(int item);

    FlowLayout _layout;
    DataSource _dataSource;
    Delegate _delegate;
    std::vector<Rect> _frames;
    std::map<int, std::shared_ptr<CollectionViewCell>> _visible;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> _pool;
    bool _loaded = false;
};

}  // namespace host
}  // namespace kite
