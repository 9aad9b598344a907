/*
 * Remembers script-made attachments by address until the runtime frees them or cleanup sweeps the
 * set.
 */
#include "bindings/spine/manual/UnownedAttachments.h"

#include <unordered_set>

#include "spine/runtime/Attachment.h"

namespace kite {
namespace bindings {

namespace {

std::unordered_set<void*>& keptAttachments() {
    static std::unordered_set<void*> kept;
    return kept;
}

}  // namespace

void keepUntilOwned(spine::Attachment* attachment) {
    if (attachment != nullptr) keptAttachments().insert(attachment);
}

void forgetFreedAttachment(void* address) { keptAttachments().erase(address); }

void freeUnownedAttachments() {
    std::unordered_set<void*> kept;
    // Deleting an attachment can lead back to forgetFreedAttachment; its erase then hits the
    // emptied shared set, not the one being iterated.
    kept.swap(keptAttachments());
    for (void* address : kept) {
        auto* attachment = static_cast<spine::Attachment*>(address);
        if (attachment->getHolderCount() == 0) delete attachment;
    }
}

}  // namespace bindings
}  // namespace kite
