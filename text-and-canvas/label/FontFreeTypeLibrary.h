#pragma once

#include "foundation/Data.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <unordered_map>

namespace kite {

// The process-wide FreeType library and the bytes of every font file that opened as a
// face, keyed by the path exactly as given. Faces read their bytes in place, so every
// face made from one file shares the same block. Main thread only.
class FontFreeTypeLibrary {
public:
    // Made on first use; lives until static destruction at process exit.
    static std::shared_ptr<FontFreeTypeLibrary> getInstance();

    FontFreeTypeLibrary();
    ~FontFreeTypeLibrary();
    FontFreeTypeLibrary(const FontFreeTypeLibrary&) = delete;
    FontFreeTypeLibrary& operator=(const FontFreeTypeLibrary&) = delete;

    FT_Library getLibrary() const { return _library; }

    // Null when nothing was kept under the path.
    std::shared_ptr<Data> findFontData(const std::string& fontPath) const;
    void storeFontData(const std::string& fontPath, const std::shared_ptr<Data>& data);
    // How many times a font file was read from disk, for tests of the sharing.
    int getFileReads() const { return _fileReads; }
    void countFileRead() { ++_fileReads; }

private:
    std::unordered_map<std::string, std::shared_ptr<Data>> _fontDataCache;
    FT_Library _library = nullptr;
    int _fileReads = 0;
};

}  // namespace kite
