#pragma once

#include <string>

#include "host/ui/View.h"

namespace kite {
namespace host {

// An item of a collection view, kept by its reuse identifier while off screen.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::string reuseIdentifier) : _reuseIdentifier(std::move(reuseIdentifier)) {}
    std::string getKind() const override { return "UICollectionViewCell"; }
    const std::string& getReuseIdentifier() const { return _reuseIdentifier; }
    // Told when the cell is taken from the reuse pool, before the collection fills it again.
    virtual void prepareForReuse() {}

private:
    std::string _reuseIdentifier;
};

}  // namespace host
}  // namespace kite
