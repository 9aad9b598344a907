#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/urlsession/UrlError.h"
#include "host/urlsession/UrlResponse.h"

namespace kite {
namespace host {

// One thing that happened to a transfer, carried from the transfer thread to the main thread.
struct TransferEvent {
    enum class Type {
        Response,             // response
        Data,                 // bytes
        Written,              // bytesWritten, totalBytesWritten, totalBytesExpected
        FinishedDownloading,  // location
        Complete,             // error, absent on success
        Invalidated,          // the session was invalidated: see whether it is done
    };

    Type type = Type::Complete;
    uint64_t taskId = 0;
    UrlResponse response;
    std::vector<uint8_t> bytes;
    int64_t bytesWritten = 0;
    int64_t totalBytesWritten = 0;
    int64_t totalBytesExpected = UrlResponse::kUnknownLength;
    std::string location;
    std::optional<UrlError> error;
};

}  // namespace host
}  // namespace kite
