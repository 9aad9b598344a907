#pragma once

#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

// The fonts script loads at run time. They are application fonts of a fontconfig
// configuration of our own, made current so that the canvas finds their families, and
// cleared again when the script engine cleans up. Each file is checked with FreeType
// first and answers with the family name it declares itself.
class FontLoader {
public:
    static FontLoader& getInstance();

    // The family of a font file's data and registers the file (read from `path`) under
    // it; a file registered before answers with its family again without a second
    // registration. Empty, with the reason in `error`, when FreeType cannot read the
    // data or fontconfig refuses the file.
    std::string registerFont(const std::string& path, const unsigned char* data, size_t size, std::string* error);
    // Every registered font is removed from the configuration and forgotten.
    void unregisterAll();
    bool isRegistered(const std::string& path) const;
    // Unregisters every font and lets go of the configuration (fontconfig keeps it while
    // it is current); the next registration makes a new one. For an orderly FcFini.
    void releaseConfiguration();

    // Family names of the current configuration, system fonts first, each once. Names
    // that do not fit 256 bytes with their terminator are left out.
    std::vector<std::string> availableFamilyNames() const;

private:
    FontLoader() = default;
    FontLoader(const FontLoader&) = delete;
    FontLoader& operator=(const FontLoader&) = delete;
    ~FontLoader() = delete;

    FcConfig* configuration();
    static std::string familyOfData(const std::string& path, const unsigned char* data, size_t size,
                                    std::string* error);
    static std::string canonicalPath(const std::string& path);

    FcConfig* _config = nullptr;
    // Registered files by canonical path, with the family each declares.
    std::unordered_map<std::string, std::string> _registeredFonts;
};

}  // namespace kite
