#pragma once

#include <string>

#include "foundation/files/FileUtils.h"

namespace kite {

// The Linux file utilities. The "bundle" is the game folder handed to the player: search
// paths are anchored in it and relative existence questions are answered inside it. The
// documents directory (the default writable path) is a per-user folder, created on first
// use. Property lists are XML plists.
class FileUtilsLinux : public FileUtils {
public:
    // The game folder; read by `init`, so set it before the first `getInstance`. A relative
    // folder is taken from the current working directory, which is also the default.
    static void setBundleRoot(const std::string& path);
    static std::string getBundleRoot();
    // The default writable directory. Defaults to a folder of the game's own (GameDataFolder)
    // under $XDG_DATA_HOME/kite/ (or ~/.local/share/kite/).
    static void setDocumentsDirectory(const std::string& path);
    static std::string getDocumentsDirectory();

    FileUtilsLinux();
    ~FileUtilsLinux() override;

    bool init() override;
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* bytes, int64_t size) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    bool writeToFile(const ValueMap& map, const std::string& fullPath) override;
    bool removeDirectory(const std::string& path) override;

protected:
    bool fileExistsAt(const std::string& fullPath) const override;
    std::string pathInDirectory(const std::string& directory, const std::string& filename) const override;
    void pruneNullEntries(ValueMap& map) override;
    void pruneNullElements(ValueVector& vector) override;

private:
    static std::string& bundleRootSetting();
    static std::string absoluteBundleRoot();
    static std::string& documentsDirectorySetting();

    // This instance's bundle, ending with "/".
    std::string _bundleRoot;
};

}  // namespace kite
