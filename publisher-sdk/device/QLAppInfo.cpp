/*
 * Looks up the app's name, version and build in the main bundle's information entries at each
 * call, with nothing cached here.
 */
#include "publisher-sdk/device/QLAppInfo.h"

#include "host/app/Bundle.h"

namespace kite {
namespace sdk {

std::string QLAppInfo::appName() { return host::Bundle::getMain().getInfoValue("CFBundleDisplayName"); }

std::string QLAppInfo::appVersion() { return host::Bundle::getMain().getInfoValue("CFBundleShortVersionString"); }

std::string QLAppInfo::appBuild() { return host::Bundle::getMain().getInfoValue("CFBundleVersion"); }

}  // namespace sdk
}  // namespace kite
