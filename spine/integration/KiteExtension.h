#pragma once

#include "spine/runtime/SpineExtension.h"

namespace spine {

// The runtime's memory as the default extension keeps it, its files read through the
// engine's file system, and every freed or forgotten object reported to the dispose hook
// so that script objects never outlive the runtime objects they stand for.
class KiteExtension : public DefaultSpineExtension {
public:
    KiteExtension() = default;
    ~KiteExtension() override = default;

    void _free(void* mem, const char* file, int line) override;
    void _forget(void* address, const char* file, int line) override;
    char* _readFile(const String& path, int* length) override;
};

}  // namespace spine
