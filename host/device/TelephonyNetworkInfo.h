#pragma once

#include <map>
#include <optional>
#include <string>

namespace kite {
namespace host {

// The carriers of the device's SIMs, by the system's service key. No SIM here unless the
// game folder's settings name a carrier ("carrier": {"mcc", "mnc"}).
class TelephonyNetworkInfo {
public:
    struct Carrier {
        std::string mobileCountryCode;
        std::string mobileNetworkCode;
    };

    static TelephonyNetworkInfo& getShared();

    std::map<std::string, Carrier> getServiceSubscriberCellularProviders() const { return _carriers; }
    // The single-SIM carrier of older systems: the first SIM's.
    std::optional<Carrier> getSubscriberCellularProvider() const;

    void setCarrier(std::optional<Carrier> carrier);

private:
    std::map<std::string, Carrier> _carriers;
};

}  // namespace host
}  // namespace kite
