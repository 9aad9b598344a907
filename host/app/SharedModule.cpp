#include "host/app/SharedModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "host/app/SystemLog.h"

namespace kite {
namespace host {

namespace {

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

std::string joined(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    return text.empty() ? "no folder" : text;
}

// The first folder whose copy loads; what each refusal said, for the log line.
void* openModule(const std::string& fileName, std::string& refusals) {
    for (const std::string& folder : SharedModule::folders()) {
        const std::string path = folder + "/" + fileName;
        if (access(path.c_str(), F_OK) != 0) continue;
        // Bound at once, so that a module built against other libraries is refused here and
        // not at its first call; kept local, so that its libraries' names stay its own.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            systemLog("Modules: loaded %s", path.c_str());
            return handle;
        }
        const char* reason = dlerror();
        refusals += std::string("; ") + (reason != nullptr ? reason : path);
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> SharedModule::folders() {
    const char* chosen = std::getenv("KITE_MODULE_DIR");
    if (chosen != nullptr && *chosen != '\0') return {chosen};
    std::vector<std::string> folders;
    const std::string own = programFolder();
    if (!own.empty()) folders.push_back(own);
#ifdef KITE_BUILD_MODULE_DIR
    if (own != KITE_BUILD_MODULE_DIR) folders.emplace_back(KITE_BUILD_MODULE_DIR);
#endif
    return folders;
}

void* SharedModule::findEntry(const std::string& fileName, const char* entry, const char* feature) {
    static std::mutex mutex;
    // Null for a module that was looked for and not loaded, so the search runs once.
    static std::map<std::string, void*> handles;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = handles.find(fileName);
    if (found == handles.end()) {
        std::string refusals;
        found = handles.emplace(fileName, openModule(fileName, refusals)).first;
        if (found->second == nullptr) {
            systemLog("Modules: %s cannot be loaded (looked in %s%s); %s", fileName.c_str(),
                      joined(SharedModule::folders()).c_str(), refusals.c_str(), feature);
            return nullptr;
        }
    }
    if (found->second == nullptr) return nullptr;
    void* address = dlsym(found->second, entry);
    if (address == nullptr) systemLog("Modules: %s has no %s; %s", fileName.c_str(), entry, feature);
    return address;
}

}  // namespace host
}  // namespace kite
