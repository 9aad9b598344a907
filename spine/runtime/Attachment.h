#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

// Something a slot can show. Script keeps its own count through reference/dereference;
// skins keep theirs as holders, and only the last holder's release frees the attachment,
// so no script count can free an attachment that a skin still holds.
class Attachment : public SpineObject {
public:
    explicit Attachment(const String& name);
    ~Attachment() override;

    const String& getName() const { return _name; }
    virtual Attachment* copy() = 0;

    int getRefCount() const { return _refCount; }
    void reference() { ++_refCount; }
    void dereference() { --_refCount; }

    int getHolderCount() const { return _holders; }
    void hold() { ++_holders; }
    // Drops one holder; deletes the attachment when it was the last one.
    static void release(Attachment* attachment);

private:
    const String _name;
    int _refCount;
    int _holders;
};

}  // namespace spine
