#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Data.h"

namespace kite {

// What a whole-file read needs of the caller's container: set its length, expose its bytes.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    // The first byte of the container, null when it is empty.
    virtual void* buffer() const = 0;
};

template <typename Container>
class ResizableBufferAdapter;

template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* text) : _text(text) {}
    void resize(size_t size) override { _text->resize(size, '\0'); }
    void* buffer() const override { return _text->empty() ? nullptr : &(*_text)[0]; }

private:
    std::string* _text;
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : _data(data) {}

    void resize(size_t size) override {
        if (static_cast<int64_t>(size) == _data->getSize()) return;
        int64_t oldSize = 0;
        unsigned char* old = _data->detachBuffer(&oldSize);
        // On failure realloc keeps the old block, which must not leak.
        auto* resized = static_cast<unsigned char*>(size == 0 ? nullptr : realloc(old, size));
        if (resized == nullptr) {
            free(old);
            return;
        }
        _data->adoptBuffer(resized, static_cast<int64_t>(size));
    }

    void* buffer() const override { return _data->getBytes(); }

private:
    Data* _data;
};

}  // namespace kite
