/*
 * Gives the script engine its file access and loads modules for script. A read looks for an
 * enciphered companion of the path first, which is deciphered and, when gzipped, inflated, and
 * falls back to the plain file. A module require turns a path into source and a full path, answers
 * from the exports cache or from the list of modules still running, and otherwise wraps and
 * evaluates the source. The running modules share one global `module` object, so exports are saved
 * and put back around nested runs. The key has to be set before the first enciphered script is
 * read.
 */
#include "bindings/core/ScriptLoader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/Data.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ZipUtils.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "foundation/cipher/ModuleSource.h"
#include "bindings/core/CoreSources.h"
#include "foundation/cipher/XxteaCipher.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kGlobalSource.path;

namespace {

// A function-local static is built on first call, so the key can be set at any point of start-up,
// whatever the order in which other globals are initialised.
std::string& scriptKey() {
    static std::string key;
    return key;
}

// Keyed by the full path that getFullPath gives, so different spellings that resolve to the same
// file share one entry and one run.
std::unordered_map<std::string, se::Value>& moduleExportsCache() {
    static std::unordered_map<std::string, se::Value> cache;
    return cache;
}

// Modules whose run has begun and not yet ended, outermost first, each with what its
// `module.exports` was when it required the next one: the exports it has so far.
struct LoadingModule {
    std::string fullPath;
    se::Value exportsSoFar;
};

// Works as a stack: doModuleRequire pushes before evaluating and pops after, so back() is the
// module whose code is running now.
std::vector<LoadingModule>& loadingModules() {
    static std::vector<LoadingModule> loading;
    return loading;
}

// The global `module` object held in the value (which keeps it alive); false without one.
bool findModuleObject(se::Value& module) {
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    return global != nullptr && global->getProperty("module", &module) && module.isObject();
}

// The shared `module.exports` belongs to the innermost module being run; a nested
// require takes it over, so the caller's is noted before and given back after.
void noteCallersExports() {
    se::Value module;
    // An outermost require has no calling module, so there is nothing to note.
    if (loadingModules().empty() || !findModuleObject(module)) return;
    module.toObject()->getProperty("exports", &loadingModules().back().exportsSoFar);
}

// Has to run after the finished module is popped, because back() must then be the caller.
void restoreCallersExports() {
    se::Value module;
    if (loadingModules().empty() || !findModuleObject(module)) return;
    module.toObject()->setProperty("exports", loadingModules().back().exportsSoFar);
}

// The pointer goes into the vector, so it holds only until the next push or pop.
const LoadingModule* findLoading(const std::string& fullPath) {
    for (const LoadingModule& loading : loadingModules()) {
        if (loading.fullPath == fullPath) return &loading;
    }
    return nullptr;
}

// Deciphered and inflated buffers are released with free(), so a plain unique_ptr, which uses
// delete, would not match.
struct FreeDeleter {
    void operator()(unsigned char* p) const { free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

// The plain script bytes of an enciphered file, inflated when they are a gzip stream.
// Empty with `ok` false when the file cannot be deciphered or inflated.
std::string decipherScript(const std::string& companion, bool* ok) {
    *ok = false;
    kite::Data cipher = kite::FileUtils::getInstance()->getDataFromFile(companion);
    uint32_t plainLength = 0;
    const std::string& key = scriptKey();
    MallocBuffer plain(XxteaCipher::decrypt(cipher.getBytes(), uint32_t(cipher.getSize()),
                                            reinterpret_cast<const unsigned char*>(key.data()),
                                            uint32_t(key.size()), &plainLength));
    if (!plain) {
        SE_REPORT_ERROR("Can't decrypt code for %s", companion.c_str());
        return {};
    }
    if (kite::ZipUtils::isGzipBuffer(plain.get(), plainLength)) {
        unsigned char* inflated = nullptr;
        const int64_t inflatedLength = kite::ZipUtils::inflateMemory(plain.get(), plainLength, &inflated);
        // Takes ownership before the length is checked, so the failure return releases the buffer
        // too.
        MallocBuffer owner(inflated);
        if (inflatedLength < 0 || (inflated == nullptr && inflatedLength > 0)) {
            SE_REPORT_ERROR("Can't decrypt code for %s", companion.c_str());
            return {};
        }
        *ok = true;
        // The length is passed explicitly, so a zero byte inside the text does not cut it short.
        return std::string(reinterpret_cast<char*>(inflated), size_t(inflatedLength));
    }
    *ok = true;
    return std::string(reinterpret_cast<char*>(plain.get()), plainLength);
}

// The consumer gets pointers into a local buffer and has to finish with them before it returns.
// When a companion exists but cannot be deciphered, the consumer is not called at all and the
// plain file is not tried.
void getDataFromFile(const std::string& path, const std::function<void(const uint8_t*, size_t)>& consumer) {
    const std::string companion = ModuleSource::companionName(path);
    kite::FileUtils* files = kite::FileUtils::getInstance();
    if (files->isFileExist(companion)) {
        bool ok = false;
        const std::string text = decipherScript(companion, &ok);
        if (ok) consumer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return;
    }
    kite::Data data = files->getDataFromFile(path);
    // A negative size becomes 0 first; cast directly to size_t it would turn into a huge length.
    consumer(data.getBytes(), size_t(data.getSize() > 0 ? data.getSize() : 0));
}

// An undecipherable companion and a missing file both give an empty string, which doModuleRequire
// takes as not found.
std::string getStringFromFile(const std::string& path) {
    const std::string companion = ModuleSource::companionName(path);
    kite::FileUtils* files = kite::FileUtils::getInstance();
    if (files->isFileExist(companion)) {
        bool ok = false;
        return decipherScript(companion, &ok);
    }
    if (files->isFileExist(path)) return files->getStringFromFile(path);
    fprintf(stderr, "ScriptEngine::onGetStringFromFile %s not found, possible missing file.\n", path.c_str());
    return {};
}

std::string getFullPath(const std::string& path) {
    const std::string companion = ModuleSource::companionName(path);
    kite::FileUtils* files = kite::FileUtils::getInstance();
    return files->fullPathForFilename(files->isFileExist(companion) ? companion : path);
}

se::ScriptEngine::FileOperationDelegate& delegateRecord() {
    static se::ScriptEngine::FileOperationDelegate delegate;
    return delegate;
}

// The size test comes first because the subtraction is unsigned: "js" against ".js" would compute
// 2 - 3 and wrap. For "a.js" the comparison starts at index 1.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Records a module's exports after its run and resets the shared `module.exports`.
bool takeModuleExports(const std::string& fullPath, se::Value* ret) {
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    se::Value module;
    if (!global->getProperty("module", &module) || !module.isObject()) return false;
    se::Value exports;
    if (module.toObject()->getProperty("exports", &exports)) {
        if (ret != nullptr) *ret = exports;
        moduleExportsCache()[fullPath] = exports;
    } else {
        // A module without readable exports is still recorded, so later requires find the entry
        // instead of running it again.
        moduleExportsCache()[fullPath] = se::Value::Undefined;
    }
    // Drops this module's exports from the shared object; a calling module gets its own back
    // through restoreCallersExports.
    module.toObject()->setProperty("exports", se::Value::Undefined);
    return true;
}

}  // namespace

void jsb_set_script_decrypt_key(const std::string& key) { scriptKey() = key; }

void jsb_init_file_operation_delegate() {
    se::ScriptEngine::FileOperationDelegate& delegate = delegateRecord();
    // One missing callback is enough to refill all four, so the delegate is never installed partly
    // filled.
    if (!delegate.onGetDataFromFile || !delegate.onGetStringFromFile || !delegate.onCheckFileExist ||
        !delegate.onGetFullPath) {
        delegate.onGetDataFromFile = getDataFromFile;
        delegate.onGetStringFromFile = getStringFromFile;
        delegate.onCheckFileExist = [](const std::string& path) {
            return kite::FileUtils::getInstance()->isFileExist(path);
        };
        delegate.onGetFullPath = getFullPath;
    }
    se::ScriptEngine::getInstance()->setFileOperationDelegate(delegate);
}

bool jsb_run_script_file(const std::string& path, se::Value* rval) {
    if (se::Object::getIsolate() == nullptr || !se::ScriptEngine::getInstance()->isValid()) return false;
    // Handles made during the run belong to this scope, so it has to be open before runScript and
    // last until it returns.
    se::AutoHandleScope scope;
    return se::ScriptEngine::getInstance()->runScript(path, rval);
}

// Modules still running are tracked apart from the cache, so they stay known here and are recorded
// when they finish.
void jsb_clear_module_cache() { moduleExportsCache().clear(); }

bool doModuleRequire(const std::string& path, se::Value* ret, const std::string& currentScriptDir) {
    kite::FileUtils* files = kite::FileUtils::getInstance();
    const std::string withExtension = endsWith(path, ".js") ? path : path + ".js";
    std::string source = getStringFromFile(withExtension);
    std::string fullPath;
    // An empty source is the sign of a miss, and only then is the caller's directory tried.
    // Requiring "b" from "/src" reads "b.js" first, then "/src/b/index.js" if "/src/b" is a
    // directory, otherwise "/src/b.js".
    if (source.empty() && !currentScriptDir.empty()) {
        std::string candidate = currentScriptDir;
        if (!endsWith(candidate, "/")) candidate += "/";
        candidate += path;
        if (files->isDirectoryExist(candidate)) {
            if (!endsWith(candidate, "/")) candidate += "/";
            candidate += "index.js";
        } else if (!endsWith(path, ".js")) {
            candidate += ".js";
        }
        fullPath = getFullPath(candidate);
        source = getStringFromFile(fullPath);
    } else {
        fullPath = getFullPath(withExtension);
    }
    if (source.empty()) {
        fprintf(stderr, "doModuleRequire %s, buffer is empty!\n", path.c_str());
        return false;
    }

    auto cached = moduleExportsCache().find(fullPath);
    if (cached != moduleExportsCache().end()) {
        if (ret != nullptr) *ret = cached->second;
        return true;
    }

    // Done before the search below so that a module requiring itself directly also gets its
    // current exports: its own entry is the one just updated.
    noteCallersExports();
    if (const LoadingModule* loading = findLoading(fullPath)) {
        // A needs B needs A: running A again would recurse without end. As script module
        // systems do, B gets what A has exported so far.
        fprintf(stderr, "requireModule: %s requires itself through other modules; handing out its exports so far\n",
                fullPath.c_str());
        if (ret != nullptr) *ret = loading->exportsSoFar;
        return true;
    }

    const std::string text = ModuleSource::wrapModule(source, files->getFileDir(fullPath));
    const std::string reportName = ModuleSource::reportName(fullPath);
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // Pushed before evaluation so that requires made by the module's own code find it as running.
    loadingModules().push_back(LoadingModule{fullPath, se::Value()});
    const bool ok = engine->evalString(text.c_str(), ssize_t(text.size()), nullptr, reportName.c_str());
    // A failed module is not remembered: the failure was reported, and the next require
    // of the same path runs it again instead of handing out undefined for ever.
    if (ok && !takeModuleExports(fullPath, ret)) moduleExportsCache()[fullPath] = se::Value::Undefined;
    // Popped on failure as well as success, and before the restore: when A required B, back() is A
    // again only once B is gone.
    loadingModules().pop_back();
    restoreCallersExports();
    return ok;
}
