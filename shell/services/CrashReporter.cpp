/*
 * Appends a start line with the app id to the crash record, through one reporter shared
 * process-wide.
 */
#include "shell/services/CrashReporter.h"

namespace kite {
namespace shell {

CrashReporter& CrashReporter::getShared() {
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::start(const std::string& appId) {
    _record.append({{"op", Value("start")}, {"appId", Value(appId)}});
}

}  // namespace shell
}  // namespace kite
