#pragma once

namespace spine {
class Attachment;
}

namespace kite {
namespace bindings {

// Attachments script made (copies, linked meshes) that no skin has taken yet. The runtime
// frees an attachment with its last holder; one that never found a holder would outlive
// every skeleton, so the script engine's cleanup frees those still without one.
void keepUntilOwned(spine::Attachment* attachment);
// The runtime freed the object at this address (it may have been one of ours).
void forgetFreedAttachment(void* address);
// Frees every kept attachment that no skin holds, and forgets the rest.
void freeUnownedAttachments();

}  // namespace bindings
}  // namespace kite
