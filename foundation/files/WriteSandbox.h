#pragma once

#include <string>

namespace kite {

// The device's file sandbox for writes: an app may write inside its writable folder and
// the temporary folder, nowhere else. Reads are not limited (the bundle is read-only
// anyway). A relative path is taken inside the writable folder, never the process's
// working directory.
class WriteSandbox {
public:
    // The path a write of `path` goes to: `path` itself when absolute, else inside
    // `writableFolder`.
    static std::string resolve(const std::string& path, const std::string& writableFolder);
    // Whether `path` (absolute) lies inside the writable folder or the temporary folder,
    // after "..", "." and symbolic links of its existing part are resolved.
    static bool allows(const std::string& path, const std::string& writableFolder);
    // allows(), with a log line naming the refused path and the operation.
    static bool check(const std::string& path, const std::string& writableFolder, const char* operation);
    // TMPDIR when set to an absolute path, else /tmp.
    static std::string temporaryFolder();
};

}  // namespace kite
