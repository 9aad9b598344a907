#pragma once

#include <string>

#include "shell/services/JsonLinesRecord.h"

namespace kite {
namespace shell {

// Stands in for the outside crash-report client: it notes its start with the app id in
// "crash-reporter.jsonl" of the writable folder.
class CrashReporter {
public:
    static constexpr const char* kRecordFile = "crash-reporter.jsonl";

    static CrashReporter& getShared();

    void start(const std::string& appId);

private:
    CrashReporter() : _record(kRecordFile) {}

    JsonLinesRecord _record;
};

}  // namespace shell
}  // namespace kite
