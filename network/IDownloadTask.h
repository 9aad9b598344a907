#pragma once

namespace kite {
namespace network {

// The platform's record of one transfer.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

}  // namespace network
}  // namespace kite
