#pragma once

namespace dragonBones {

// Points *field at value with one reference held on it: the previous object is released,
// the same object again changes nothing.
template <typename T>
void replaceRetained(T** field, T* value) {
    if (*field == value) return;
    if (value != nullptr) value->retain();
    if (*field != nullptr) (*field)->release();
    *field = value;
}

// Releases the held object, if any, and forgets it.
template <typename T>
void dropRetained(T** field) {
    if (*field != nullptr) (*field)->release();
    *field = nullptr;
}

}  // namespace dragonBones
