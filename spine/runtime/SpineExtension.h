#pragma once

#include <cstddef>
#include <cstdint>

namespace spine {

class String;

// Every allocation of the runtime and every file it reads goes through one extension, so
// an embedder can count, pool or observe memory and route file access through its own
// file system. The first use installs what getDefaultExtension() returns.
class SpineExtension {
public:
    template <typename T>
    static T* alloc(size_t count, const char* file, int line) {
        if (!fitsInSize(count, sizeof(T))) return nullptr;
        return static_cast<T*>(getInstance()->_alloc(count * sizeof(T), file, line));
    }

    template <typename T>
    static T* calloc(size_t count, const char* file, int line) {
        if (!fitsInSize(count, sizeof(T))) return nullptr;
        return static_cast<T*>(getInstance()->_calloc(count * sizeof(T), file, line));
    }

    template <typename T>
    static T* realloc(T* ptr, size_t count, const char* file, int line) {
        if (!fitsInSize(count, sizeof(T))) return nullptr;
        return static_cast<T*>(getInstance()->_realloc(ptr, count * sizeof(T), file, line));
    }

    template <typename T>
    static void free(T* ptr, const char* file, int line) {
        getInstance()->_free((void*)ptr, file, line);
    }

    // An object that lives inside another one (a colour inside a slot) is never freed on
    // its own; its owner reports its address here when it dies, so observers that paired
    // something with that address can let go of it.
    static void forget(void* address, const char* file, int line) { getInstance()->_forget(address, file, line); }

    static char* readFile(const String& path, int* length) { return getInstance()->_readFile(path, length); }

    static void setInstance(SpineExtension* extension);
    static SpineExtension* getInstance();

    virtual ~SpineExtension();

    virtual void* _alloc(size_t size, const char* file, int line) = 0;
    virtual void* _calloc(size_t size, const char* file, int line) = 0;
    virtual void* _realloc(void* ptr, size_t size, const char* file, int line) = 0;
    virtual void _free(void* mem, const char* file, int line) = 0;
    virtual char* _readFile(const String& path, int* length) = 0;
    virtual void _forget(void* address, const char* file, int line);

protected:
    SpineExtension();

private:
    static bool fitsInSize(size_t count, size_t elementSize) {
        return elementSize == 0 || count <= SIZE_MAX / elementSize;
    }

    static SpineExtension* _instance;
};

// Memory from the C allocator and files from the C library.
class DefaultSpineExtension : public SpineExtension {
public:
    DefaultSpineExtension();
    ~DefaultSpineExtension() override;

    void* _alloc(size_t size, const char* file, int line) override;
    void* _calloc(size_t size, const char* file, int line) override;
    void* _realloc(void* ptr, size_t size, const char* file, int line) override;
    void _free(void* mem, const char* file, int line) override;
    char* _readFile(const String& path, int* length) override;
};

// The factory the runtime calls when no extension was installed. The runtime's own
// definition is weak, so an embedder's definition of the same function replaces it.
SpineExtension* getDefaultExtension();

}  // namespace spine
