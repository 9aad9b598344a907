#include "network/DownloadTask.h"

namespace kite {
namespace network {

DownloadTask::DownloadTask() = default;

DownloadTask::~DownloadTask() = default;

}  // namespace network
}  // namespace kite
