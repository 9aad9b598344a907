#pragma once

namespace spine {

typedef void (*DisposeRendererObject)(void* rendererObject);

// An opaque object the embedder hangs on a runtime object (a texture on a page, render
// data on an attachment), disposed with the function given alongside it.
class HasRendererObject {
public:
    HasRendererObject() : _rendererObject(nullptr), _dispose(nullptr) {}
    virtual ~HasRendererObject() {
        if (_dispose && _rendererObject) _dispose(_rendererObject);
    }

    void* getRendererObject() const { return _rendererObject; }

    // The old object is disposed only when it has a dispose function, is set and is not the
    // object being installed: re-installing the same object must not destroy it.
    void setRendererObject(void* rendererObject, DisposeRendererObject dispose = nullptr) {
        if (_dispose && _rendererObject && _rendererObject != rendererObject) _dispose(_rendererObject);
        _rendererObject = rendererObject;
        _dispose = dispose;
    }

private:
    void* _rendererObject;
    DisposeRendererObject _dispose;
};

}  // namespace spine
