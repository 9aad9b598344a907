/*
 * Appends maps as JSON lines to a named file, working out the path and opening the file on each
 * call, so a changed writable folder counts from the next append.
 */
#include "shell/services/JsonLinesRecord.h"

#include <fstream>

#include "foundation/files/FileUtils.h"
#include "host/app/SystemLog.h"
#include "publisher-sdk/util/QLJson.h"

namespace kite {
namespace shell {

std::string JsonLinesRecord::getPath() const {
    std::string folder = FileUtils::getInstance()->getWritablePath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + _fileName;
}

void JsonLinesRecord::append(const ValueMap& line) const {
    const std::string path = getPath();
    std::ofstream file(path, std::ios::app | std::ios::binary);
    file << sdk::QLJson::write(Value(line)) << '\n';
    // A failed open shows up here too, because it leaves the stream failed.
    if (!file) host::systemLog("%s: cannot append a record", path.c_str());
}

}  // namespace shell
}  // namespace kite
