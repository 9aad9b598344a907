// What the torture sweeps share: the seed, the engine's messages kept for script to read,
// the report a crash prints, and the suite's native helpers script calls.
#include "tests/bindings/torture/TortureFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define KITE_TORTURE_SANITIZED 1
#endif

#include "bindings/core/ClassBinding.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"

namespace kite {
namespace torture {

namespace kb = kite::bindings;

constexpr uint32_t kDefaultSeed = 20261224;

uint32_t tortureSeed() {
    const char* text = getenv(kSeedVariable);
    return text != nullptr ? uint32_t(strtoul(text, nullptr, 10)) : kDefaultSeed;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
std::string sourceFile(const char* name) { return fileText(std::string(KITE_TORTURE_DIR) + "/" + name); }

namespace {

// The engine's messages go to a buffer while the sweep runs, so script can read what each
// call printed; sanitizer reports, written to the descriptor itself, still reach the log,
// and a crash names the seed and the call it was in.
class StderrSink {
public:
    static StderrSink& instance() {
        static StderrSink sink;
        return sink;
    }
    void begin() {
        if (_original != nullptr) return;
        fflush(stderr);
        _original = stderr;
        cookie_io_functions_t functions{};
        functions.write = [](void* self, const char* data, size_t size) -> ssize_t {
            static_cast<StderrSink*>(self)->_buffer.append(data, size);
            return ssize_t(size);
        };
        stderr = fopencookie(this, "w", functions);
        setvbuf(stderr, nullptr, _IONBF, 0);
    }
    void end() {
        if (_original == nullptr) return;
        fclose(stderr);
        stderr = _original;
        _original = nullptr;
        _buffer.clear();
    }
    // What was written since the last call.
    std::string take() {
        std::string text;
        text.swap(_buffer);
        return text;
    }
    void note(const std::string& what) { snprintf(_note, sizeof(_note), "%s", what.c_str()); }

    // Async-signal-safe: writes only with write(2).
    void reportDeath() {
        char line[1200];
        const int length = snprintf(line, sizeof(line), "\n== binding torture died (seed %u, replay with %s=%u) in: %s\n",
                                    tortureSeed(), kSeedVariable, tortureSeed(), _note);
        if (length > 0 && write(STDERR_FILENO, line, size_t(length)) < 0) return;
    }

private:
    FILE* _original = nullptr;
    std::string _buffer;
    char _note[1000] = "start-up";
};

void reportDeath() { StderrSink::instance().reportDeath(); }

}  // namespace
}  // namespace torture
}  // namespace kite

#if defined(KITE_TORTURE_SANITIZED)
// Called by AddressSanitizer before each report.
extern "C" void __asan_on_error() { kite::torture::reportDeath(); }
#endif

namespace kite {
namespace torture {

void installDeathReport() {
#if defined(KITE_TORTURE_SANITIZED)
    __sanitizer_set_death_callback(&reportDeath);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(signal, [](int s) {
            reportDeath();
            std::signal(s, SIG_DFL);
            std::raise(s);
        });
    }
#endif
}

// ---- what script calls of the suite --------------------------------------------------

namespace {

struct Helpers {};
uint32_t seed() { return tortureSeed(); }
void note(const std::string& what) { StderrSink::instance().note(what); }
std::string errors() { return StderrSink::instance().take(); }
}  // namespace

void collect() {
    for (int i = 0; i < 2; ++i) {
        se::ScriptEngine::getInstance()->garbageCollect();
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
namespace {

uint32_t paired() { return uint32_t(se::NativePtrToSeObjectMap::size()); }

constexpr kb::SourceFile kTortureSource = kb::sourceFile("tests/bindings/torture/TortureFixture.cpp");

struct TortureModule {
    static constexpr const char* name = "torture";
    static constexpr const char* prefix = "js_torture_";
    static constexpr const kb::SourceFile* source = &kTortureSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

constexpr auto kHelpers = kb::bindClass<TortureModule, Helpers>("T", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("seed", &seed), kb::staticFunction("note", &note),
          kb::staticFunction("errors", &errors), kb::staticFunction("collect", &collect),
          kb::staticFunction("paired", &paired));

}  // namespace

void registerHelpers(se::Object* global) { kb::registerModule<TortureModule, kHelpers>(global); }
void beginErrorCapture() { StderrSink::instance().begin(); }
void endErrorCapture() { StderrSink::instance().end(); }
std::string takeErrors() { return StderrSink::instance().take(); }

}  // namespace torture
}  // namespace kite
