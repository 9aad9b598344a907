#pragma once

namespace se {

class Object;

// Adopts the reference a creation function returns and keeps the object rooted, so it
// survives garbage collection while native code fills it.
class RootedObject {
public:
    explicit RootedObject(Object* object);
    ~RootedObject();
    RootedObject(const RootedObject&) = delete;
    RootedObject& operator=(const RootedObject&) = delete;

    Object* get() const { return _object; }
    Object* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    Object* _object;
};

}  // namespace se
