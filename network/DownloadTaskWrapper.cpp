/*
 * Holds the body of a data task as the pieces it arrived in and joins them on request. One counter
 * tracks the bytes still held, the other the bytes received in total, which a transfer does not
 * lower.
 */
#include "network/DownloadTaskWrapper.h"

#include <cstring>
#include <utility>

namespace kite {
namespace network {

namespace {

constexpr size_t kInitialPieceCapacity = 8;

}  // namespace

DownloadTaskWrapper::DownloadTaskWrapper(std::shared_ptr<DownloadTask> task,
                                         std::shared_ptr<host::UrlSessionTask> sessionTask)
    : _task(std::move(task)), _sessionTask(std::move(sessionTask)) {
    _dataArray.reserve(kInitialPieceCapacity);
}

void DownloadTaskWrapper::addData(std::vector<uint8_t>&& data) {
    auto length = static_cast<int64_t>(data.size());
    _dataArray.push_back(std::move(data));
    _bytesReceived += length;
    _totalBytesReceived += length;
}

// Stops at the first piece that does not fit and keeps it with all later ones. Pieces of 4, 6 and
// 5 bytes with a length of 12 copy 10 bytes and leave the 5.
int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length) {
    int64_t copied = 0;
    size_t pieces = 0;
    for (const auto& piece : _dataArray) {
        auto pieceLength = static_cast<int64_t>(piece.size());
        if (copied + pieceLength > length) break;
        if (pieceLength > 0) std::memcpy(static_cast<uint8_t*>(buffer) + copied, piece.data(), piece.size());
        copied += pieceLength;
        ++pieces;
    }
    _dataArray.erase(_dataArray.begin(), _dataArray.begin() + static_cast<std::ptrdiff_t>(pieces));
    _bytesReceived -= copied;
    return copied;
}

}  // namespace network
}  // namespace kite
