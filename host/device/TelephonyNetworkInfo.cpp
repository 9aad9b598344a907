/*
 * Keeps at most one carrier: setCarrier replaces or removes it, and the single-carrier lookup
 * returns a copy of the map's first entry.
 */
#include "host/device/TelephonyNetworkInfo.h"

namespace kite {
namespace host {

TelephonyNetworkInfo& TelephonyNetworkInfo::getShared() {
    static TelephonyNetworkInfo info;
    return info;
}

std::optional<TelephonyNetworkInfo::Carrier> TelephonyNetworkInfo::getSubscriberCellularProvider() const {
    if (_carriers.empty()) return std::nullopt;
    return _carriers.begin()->second;
}

void TelephonyNetworkInfo::setCarrier(std::optional<Carrier> carrier) {
    // Cleared first, so that nullopt leaves no SIM.
    _carriers.clear();
    if (carrier) _carriers["0000000100000001"] = *carrier;
}

}  // namespace host
}  // namespace kite
