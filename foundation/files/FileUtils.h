#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Data.h"
#include "foundation/Value.h"
#include "foundation/files/ResizableBuffer.h"

namespace kite {

// Result of a whole-file read.
enum class FileReadStatus {
    OK = 0,
    NotExists = 1,   // the name is empty or resolves to no file
    OpenFailed = 2,  // the file cannot be opened
    ReadFailed = 3,  // its size cannot be obtained, or fewer bytes were read than it holds
};

// The engine's one file-system abstraction: search paths and resolution directories,
// name-to-path resolution with a cache, whole-file reads, zip entries, writes, directories.
// One instance per process; the platform subclass supplies the roots and existence tests.
// Not synchronised: resolve relative names on one thread only (absolute paths are safe).
class FileUtils {
public:
    static FileUtils* getInstance();
    // Replaces (and deletes) the current instance; `delegate` is not initialised here.
    static void setDelegate(FileUtils* delegate);

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    virtual FileReadStatus readFileContents(const std::string& filename, ResizableBuffer* buffer);
    // Whole file as a malloc'd block (caller frees); null and size 0 on failure.
    virtual unsigned char* readFileBytes(const std::string& filename, const char* mode, int64_t* size);
    // One entry of a zip archive as a malloc'd block (caller frees); null and size 0 on failure.
    virtual unsigned char* readZipEntry(const std::string& zipPath, const std::string& entryName,
                                        int64_t* size);

    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setLookupDictionary(const ValueMap& map);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& resolutions);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    virtual const std::vector<std::string>& getOriginalSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& path);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* bytes, int64_t size);
    virtual bool writeToFile(const ValueMap& map, const std::string& fullPath);
    // Where a write of `path` goes (relative paths inside the writable folder); empty,
    // with a log line, when that is outside the writable and the temporary folders.
    std::string sandboxedWritePath(const std::string& path, const char* operation) const;
    virtual bool writeStringToFile(const std::string& text, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath);
    virtual std::string getSuitableFOpen(const std::string& path) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    virtual std::string getFileExtension(const std::string& path) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;
    virtual bool createDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& path);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // Size in bytes, or -1 when the file cannot be found or examined.
    virtual long getFileSize(const std::string& filepath);

    // Makes the resource root the only search path, with the plain resolution "".
    virtual bool init();

    std::string normalizePath(const std::string& path) const;
    const std::string& getDefaultResourceRootPath() const;
    void setDefaultResourceRootPath(const std::string& path);
    void addSearchPath(const std::string& path, bool front = false);
    std::string getFileDir(const std::string& path) const;

protected:
    FileUtils();

    virtual std::string lookupMappedName(const std::string& filename) const;
    virtual bool fileExistsAt(const std::string& fullPath) const = 0;
    virtual bool directoryExistsAt(const std::string& fullPath) const;
    virtual std::string pathForName(const std::string& filename, const std::string& resolutionDirectory,
                                    const std::string& searchPath) const;
    virtual std::string pathInDirectory(const std::string& directory, const std::string& filename) const;
    virtual void pruneNullEntries(ValueMap& map);
    virtual void pruneNullElements(ValueVector& vector);

    // Creates `path` and every missing directory above it.
    static bool createDirectoryTree(const std::string& path);
    // `path` with a "/" appended unless it is empty or already ends with one.
    static std::string withTrailingSlash(std::string path);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

private:
    static FileUtils* s_sharedFileUtils;
    static bool s_popupNotify;
};

}  // namespace kite
