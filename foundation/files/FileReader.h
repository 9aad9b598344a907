#pragma once

#include <string>

namespace kite {

// Whole-file reads that tell every way they can fail: no file, a folder where a file was
// expected, a read error. Stream reads of a folder open fine and then throw from deep
// inside the library, so none of the runtime's own files is read through a stream.
class FileReader {
public:
    // The bytes of the file at `path` in `contents`; false with a message naming the path
    // in `error` when it cannot be read whole.
    static bool read(const std::string& path, std::string& contents, std::string& error);
    // Whether nothing at all is at `path`: an optional file that is simply absent is no
    // news, one that cannot be read is.
    static bool isMissing(const std::string& path);
};

}  // namespace kite
