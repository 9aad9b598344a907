#pragma once

#include <mutex>
#include <string>

namespace kite {
namespace host {

class Image;

// The saved-photos album: a folder of the writable folder that pictures are added to as
// numbered PNG files.
class PhotoAlbum {
public:
    static constexpr const char* kFolderName = "SavedPhotos";

    static PhotoAlbum& getShared();

    // Made on the first save; "" (the default) means no album, so saves fail.
    void setFolder(const std::string& folder);
    const std::string& getFolder() const { return _folder; }
    // The path of the new file, or "" when it could not be written.
    std::string save(const Image& image);

private:
    std::mutex _mutex;
    std::string _folder;
};

}  // namespace host
}  // namespace kite
