/*
 * Keeps the current extension in one static pointer, which getInstance fills again whenever it is
 * null.
 */
#include "spine/runtime/SpineExtension.h"

namespace spine {

SpineExtension* SpineExtension::_instance = nullptr;

SpineExtension::SpineExtension() = default;

SpineExtension::~SpineExtension() {
    // An extension that was already replaced must not unset its successor.
    if (_instance == this) _instance = nullptr;
}

void SpineExtension::setInstance(SpineExtension* extension) { _instance = extension; }

SpineExtension* SpineExtension::getInstance() {
    if (!_instance) _instance = getDefaultExtension();
    return _instance;
}

void SpineExtension::_forget(void*, const char*, int) {}

}  // namespace spine
