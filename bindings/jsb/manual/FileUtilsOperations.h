#pragma once

#include <cstdint>
#include <string>

#include "foundation/Value.h"

namespace kite {
class FileUtils;
}

namespace kite {
namespace bindings {

// The file utilities' operations whose script form is not the member itself.

// `FileUtils.setDelegate`: installs `delegate` as the process's instance. The instance it
// replaces is deleted, so its script object is unpaired first (its methods then refuse
// with "Invalid Native Object"); the current instance given again changes nothing.
void replaceFileUtils(FileUtils* delegate);

// `FileUtils.getValueMapFromData`: the property list in the first `count` bytes of
// `text`. A count beyond the text reads the whole text, a negative one nothing.
ValueMap valueMapFromText(FileUtils* files, const std::string& text, int32_t count);

}  // namespace bindings
}  // namespace kite
