/*
 * Swaps the process's file utilities without leaving a script object paired with the deleted
 * instance, and parses a property list from a bounded prefix of a string.
 */
#include "bindings/jsb/manual/FileUtilsOperations.h"

#include "bindings/core/NativeObjects.h"
#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace bindings {

void replaceFileUtils(FileUtils* delegate) {
    FileUtils* current = FileUtils::getInstance();
    if (delegate == current) return;
    auto paired = se::NativePtrToSeObjectMap::find(current);
    if (paired != se::NativePtrToSeObjectMap::end()) unpairNative<FileUtils>(paired->second, Pairing::Retain, false);
    FileUtils::setDelegate(delegate);
}

ValueMap valueMapFromText(FileUtils* files, const std::string& text, int32_t count) {
    if (count <= 0) return ValueMap();
    // A count of 10 on a 4-byte text gives 4. The cast relies on the check above, since a negative
    // count would become a huge size.
    const size_t length = static_cast<size_t>(count) < text.size() ? static_cast<size_t>(count) : text.size();
    return files->getValueMapFromData(text.data(), static_cast<int64_t>(length));
}

}  // namespace bindings
}  // namespace kite
