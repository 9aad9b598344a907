#pragma once

#include "host/urlsession/TransferEvent.h"

namespace kite {
namespace host {

// Where a session inbox hands its events, on the main thread.
class TransferEventReceiver {
public:
    virtual ~TransferEventReceiver() = default;
    virtual void receive(TransferEvent& event) = 0;
};

}  // namespace host
}  // namespace kite
