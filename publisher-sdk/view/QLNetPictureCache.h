#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/app/DispatchQueue.h"
#include "host/ui/Image.h"

namespace kite {
namespace sdk {

// Pictures from the network kept in memory for one view category: lookups and stores on
// its serial queue "ImageCacheQueue", downloads on the shared URL session, the picture
// handed to the main queue. Pictures are kept by their whole address, so two hosts'
// "logo.png" stay apart.
class QLNetPictureCache {
public:
    static constexpr const char* kQueueLabel = "ImageCacheQueue";
    // Called on the main queue with the picture, only when one came.
    using Show = std::function<void(const std::shared_ptr<host::Image>&)>;

    QLNetPictureCache();

    // Nothing for an address that names no file (empty, or ending in "/").
    void load(const std::string& address, Show show);
    size_t getDownloadCount() const { return _downloads; }

    static bool namesAFile(const std::string& address);

private:
    void download(const std::string& address, Show show);

    host::DispatchQueue _queue;
    // Touched on the queue only.
    std::map<std::string, std::shared_ptr<host::Image>> _pictures;
    size_t _downloads = 0;
};

}  // namespace sdk
}  // namespace kite
