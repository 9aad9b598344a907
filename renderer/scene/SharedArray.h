#pragma once

#include <cstddef>
#include <cstdint>

namespace se {
class Object;
}

namespace kite {
namespace renderer {

// One array whose memory native code reads and writes in place: a script typed array
// (rooted and referenced while held) or, for native callers such as tests and tools,
// plain memory that the caller keeps alive.
class SharedArray {
public:
    // What a caller hands over: a script typed array (its data is read from it when it
    // is bound), or no object and plain memory, or nothing at all.
    struct Source {
        se::Object* object = nullptr;
        void* data = nullptr;
        size_t byteLength = 0;
    };

    SharedArray() = default;
    ~SharedArray();
    SharedArray(const SharedArray&) = delete;
    SharedArray& operator=(const SharedArray&) = delete;

    // Binding the script object already held does nothing; otherwise the held array is
    // let go first. An object that is not a typed array leaves this empty.
    void bind(const Source& source);
    void unbind();

    se::Object* object() const { return _object; }
    uint8_t* data() const { return _data; }
    size_t byteLength() const { return _byteLength; }
    bool isBound() const { return _data != nullptr; }

    // Whole elements of elementBytes that fit in the array.
    size_t count(size_t elementBytes) const { return elementBytes == 0 ? 0 : _byteLength / elementBytes; }

    // Element i of elementBytes-sized elements, or null past the end.
    template <typename T>
    T* element(size_t i, size_t elementBytes = sizeof(T)) const {
        if (_data == nullptr || i >= count(elementBytes)) return nullptr;
        return reinterpret_cast<T*>(_data + i * elementBytes);
    }

private:
    se::Object* _object = nullptr;
    uint8_t* _data = nullptr;
    size_t _byteLength = 0;
};

}  // namespace renderer
}  // namespace kite
