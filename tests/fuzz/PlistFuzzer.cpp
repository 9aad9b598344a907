// XML property lists (sprite frame lists, particle files, user settings): read into a value
// tree, which is then written out again as the settings writer would.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "foundation/files/PlistXmlReader.h"
#include "foundation/files/PlistXmlWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    kite::Value root;
    if (kite::PlistXmlReader::parse(bytes.data(), bytes.size(), &root)) {
        std::string xml;
        kite::PlistXmlWriter::write(root, &xml);
    }
    return 0;
}
