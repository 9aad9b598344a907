/*
 * Builds the callbacks through which the script engine reads files, taking each path as given,
 * with no search and no rewriting. Text and byte reads share one binary reader, so both see the
 * same bytes, and a file that cannot be opened reads as empty.
 */
#include "scripting/runner/PlainFileDelegate.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kite {
namespace runner {

namespace {
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

se::ScriptEngine::FileOperationDelegate plainFileDelegate() {
    se::ScriptEngine::FileOperationDelegate delegate;
    delegate.onGetDataFromFile = [](const std::string& path, const std::function<void(const uint8_t*, size_t)>& cb) {
        // The buffer is a local, so the pointer handed to the callback is good only until the
        // callback returns.
        const std::string bytes = readText(path);
        cb(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    delegate.onGetStringFromFile = readText;
    delegate.onCheckFileExist = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    };
    delegate.onGetFullPath = [](const std::string& path) { return path; };
    return delegate;
}

}  // namespace runner
}  // namespace kite
