#pragma once

#include <memory>
#include <string>

namespace spine {
class Atlas;
class SkeletonData;
}  // namespace spine

namespace kite {
namespace spinetool {

// An atlas and the skeleton data read against it, freed together.
class SkeletonFiles {
public:
    SkeletonFiles() = default;
    ~SkeletonFiles();
    SkeletonFiles(const SkeletonFiles&) = delete;
    SkeletonFiles& operator=(const SkeletonFiles&) = delete;

    // Reads the atlas, then the skeleton (binary when its name ends in .skel, else JSON);
    // false with the error text on any failure.
    bool load(const std::string& skeletonPath, const std::string& atlasPath);

    spine::SkeletonData* data() const { return _data; }
    spine::Atlas* atlas() const { return _atlas; }
    const std::string& error() const { return _error; }

private:
    spine::Atlas* _atlas = nullptr;
    spine::SkeletonData* _data = nullptr;
    std::string _error;
};

}  // namespace spinetool
}  // namespace kite
