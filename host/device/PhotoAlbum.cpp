/*
 * Saves pictures as numbered PNG files in a configured folder, which is created when a save needs
 * it.
 */
#include "host/device/PhotoAlbum.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "host/ui/Image.h"

namespace kite {
namespace host {

PhotoAlbum& PhotoAlbum::getShared() {
    static PhotoAlbum album;
    return album;
}

void PhotoAlbum::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _folder = folder;
}

std::string PhotoAlbum::save(const Image& image) {
    // Held until the file is written, so two saves in this process cannot pick the same number.
    std::lock_guard<std::mutex> lock(_mutex);
    if (_folder.empty()) return {};
    if (mkdir(_folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // The next free number: pictures already there are never overwritten.
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        std::snprintf(name, sizeof(name), "/IMG_%04d.PNG", number);
        const std::string path = _folder + name;
        struct stat info {};
        // Gaps are filled: with 1 and 3 present, the next picture is IMG_0002.PNG.
        if (stat(path.c_str(), &info) == 0) continue;
        return image.writePng(path) ? path : std::string();
    }
    return {};
}

}  // namespace host
}  // namespace kite
