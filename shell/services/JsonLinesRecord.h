#pragma once

#include <string>

#include "foundation/Value.h"

namespace kite {
namespace shell {

// A file of the writable folder where the shell's stand-ins for outside services note
// what they were asked to do: one compact JSON object a line, appended.
class JsonLinesRecord {
public:
    explicit JsonLinesRecord(std::string fileName) : _fileName(std::move(fileName)) {}

    // The file's full path in the current writable folder.
    std::string getPath() const;
    void append(const ValueMap& line) const;

private:
    std::string _fileName;
};

}  // namespace shell
}  // namespace kite
