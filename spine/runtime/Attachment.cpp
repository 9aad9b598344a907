/*
 * Starts an attachment with no holders and frees it when the last one releases it.
 */
#include "spine/runtime/Attachment.h"

namespace spine {

Attachment::Attachment(const String& name) : _name(name), _refCount(0), _holders(0) {}

Attachment::~Attachment() = default;

void Attachment::release(Attachment* attachment) {
    if (!attachment) return;
    // One that was never held drops to -1 and is deleted too.
    if (--attachment->_holders <= 0) delete attachment;
}

}  // namespace spine
