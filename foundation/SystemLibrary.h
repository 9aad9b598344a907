#pragma once

#include <mutex>

namespace kite {

// A library of the system opened when one of its functions is first called instead of
// linked, so that it and the libraries it brings are not mapped at start-up. The runtime
// calls the functions as its headers declare them; definitions of the runtime's own hand
// each call to the library's (see host/urlsession/CurlFunctions.cpp). Kept local once opened:
// those definitions stay the ones the runtime calls.
class SystemLibrary {
public:
    // `fileName` is the name the loader looks for; `loss` ends the log line that says the
    // library cannot be loaded, telling what goes without it.
    SystemLibrary(const char* fileName, const char* loss) : _fileName(fileName), _loss(loss) {}
    // The library's function `name`, or one of its dependencies'; null, after one line on
    // standard error (where the platform's system log writes) when the library cannot be
    // loaded. Safe from any thread; the library is loaded at most once.
    void* function(const char* name);

private:
    void open();

    const char* _fileName;
    const char* _loss;
    std::once_flag _opened;
    void* _handle = nullptr;
};

}  // namespace kite
