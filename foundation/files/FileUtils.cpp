/*
 * Turns resource names into full paths and builds reading, listing, writing and removing of files
 * on that. A relative name goes through the lookup dictionary and is then tried under each search
 * path and resolution folder; the first hit is kept in _fullPathCache. Replacing the root, the
 * search paths, the resolutions or the dictionary clears that cache, because its entries depend on
 * them. String and data reads share readFileContents, while operations that change the disk first
 * get their target from sandboxedWritePath and return false when it is empty.
 */
#include "foundation/files/FileUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/Log.h"
#include "foundation/files/DirectoryListing.h"
#include "foundation/files/DirectoryTreeRemover.h"
#include "foundation/files/FileUtilsLinux.h"
#include "foundation/files/FileWriter.h"
#include "foundation/files/WriteSandbox.h"
#include "foundation/files/PlistXmlWriter.h"
#include "foundation/files/ZipUtils.h"

namespace kite {

// Owned here: getInstance creates the object on demand and setDelegate deletes it when another
// takes its place.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;
// Static, so the setting outlives a change of the shared instance.
bool FileUtils::s_popupNotify = false;

namespace {

// The index of the first ".." that is a whole path component, or npos.
size_t findParentComponent(const std::string& path) {
    // Moves on by one character after a ".." that is only part of a name, so a later whole
    // component is still found: in "a..b/../c" the match at 1 is passed over and 5 is returned.
    for (size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 1)) {
        bool startsComponent = at == 0 || path[at - 1] == '/';
        bool endsComponent = at + 2 == path.size() || path[at + 2] == '/';
        if (startsComponent && endsComponent) return at;
    }
    return std::string::npos;
}

}  // namespace

// When init fails the pointer goes back to null, so the caller gets null and the next call tries
// again with a new object.
FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils != nullptr) return s_sharedFileUtils;
    s_sharedFileUtils = new FileUtilsLinux();
    if (!s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

// Takes ownership of the delegate. The former instance is deleted, so pointers to it obtained
// earlier must no longer be used. Passing the current instance changes nothing, and passing null
// makes the next getInstance build a default one.
void FileUtils::setDelegate(FileUtils* delegate) {
    if (s_sharedFileUtils != delegate) delete s_sharedFileUtils;
    s_sharedFileUtils = delegate;
}

FileUtils::FileUtils() {
    _filenameLookupDict.max_load_factor(1.0f);
    _fullPathCache.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

// An empty path stays empty; adding a slash would turn "no folder" into the file system root.
std::string FileUtils::withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Both lists need at least one entry, or the nested loops of fullPathForFilename would try
// nothing. The empty resolution stands for the plain folder without a resolution subfolder.
bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

// ---- search paths and resolutions ----

const std::string& FileUtils::getDefaultResourceRootPath() const { return _defaultResRootPath; }

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    if (path == _defaultResRootPath) return;
    _fullPathCache.clear();
    _defaultResRootPath = withTrailingSlash(path);
    // Relative search paths were joined with the old root, so the whole list is rebuilt from the
    // paths as they were originally given.
    setSearchPaths(_originalSearchPaths);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    // setDefaultResourceRootPath passes the member itself; the address test spares copying it onto
    // itself.
    if (&searchPaths != &_originalSearchPaths) _originalSearchPaths = searchPaths;
    _fullPathCache.clear();
    _searchPathArray.clear();
    bool rootListed = false;
    for (const std::string& given : _originalSearchPaths) {
        if (given == _defaultResRootPath) rootListed = true;
        std::string prefix = isAbsolutePath(given) ? "" : _defaultResRootPath;
        _searchPathArray.push_back(withTrailingSlash(prefix + given));
    }
    // The root comes last as a fallback unless the caller listed it. With the root "/app/", the
    // paths "img" and "/data" give "/app/img/", "/data/" and "/app/".
    if (!rootListed) _searchPathArray.push_back(_defaultResRootPath);
}

// Keeps both lists in step: the path as given goes into _originalSearchPaths, so a later change of
// root can join it anew, and the joined form goes into the list that lookups use.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string prefix = isAbsolutePath(path) ? "" : _defaultResRootPath;
    std::string joined = withTrailingSlash(prefix + path);
    if (front) {
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPathArray.insert(_searchPathArray.begin(), joined);
    } else {
        _originalSearchPaths.push_back(path);
        _searchPathArray.push_back(joined);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }

const std::vector<std::string>& FileUtils::getOriginalSearchPaths() const { return _originalSearchPaths; }

// The plain folder is still tried when the caller leaves it out: "hd" alone becomes "hd/" followed
// by "".
void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& resolutions) {
    if (resolutions == _searchResolutionsOrderArray) return;
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();
    bool plainListed = false;
    for (const std::string& resolution : resolutions) {
        if (resolution.empty()) plainListed = true;
        _searchResolutionsOrderArray.push_back(withTrailingSlash(resolution));
    }
    if (!plainListed) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string resolution = withTrailingSlash(order);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), resolution);
    } else {
        _searchResolutionsOrderArray.push_back(resolution);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

void FileUtils::setWritablePath(const std::string& path) { _writablePath = path; }

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }

bool FileUtils::isPopupNotify() const { return s_popupNotify; }

// ---- resolution ----

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    // An absolute path is only normalized: it is neither looked up on disk nor cached, so a result
    // here does not prove that the file exists.
    if (isAbsolutePath(filename)) return normalizePath(filename);
    auto cached = _fullPathCache.find(filename);
    // A cached hit is returned without another look at the disk. After files were moved or
    // deleted, purgeCachedEntries is needed for a new search.
    if (cached != _fullPathCache.end()) return cached->second;
    std::string name = lookupMappedName(filename);
    // The search path is the outer loop, so an earlier search path wins over a later one whatever
    // the resolution of the match.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            std::string candidate = pathForName(name, resolution, searchPath);
            if (!candidate.empty()) {
                // The key is the name as asked for, not the mapped one, because the cache is
                // consulted before the dictionary. Misses are not stored, so a file created later
                // can still be found.
                _fullPathCache.emplace(filename, candidate);
                return candidate;
            }
        }
    }
    return "";
}

// A name without an entry in the dictionary stands for itself.
std::string FileUtils::lookupMappedName(const std::string& filename) const {
    auto mapped = _filenameLookupDict.find(filename);
    return mapped == _filenameLookupDict.end() ? filename : mapped->second.toString();
}

// The resolution folder goes between the name's own folder and the file: "ui/btn.png" with
// resolution "hd/" and search path "/app/" is looked for as "/app/ui/hd/btn.png".
std::string FileUtils::pathForName(const std::string& filename, const std::string& resolutionDirectory,
                                   const std::string& searchPath) const {
    size_t slash = filename.find_last_of('/');
    std::string directoryPart = slash == std::string::npos ? "" : filename.substr(0, slash + 1);
    std::string filePart = slash == std::string::npos ? filename : filename.substr(slash + 1);
    return pathInDirectory(searchPath + directoryPart + resolutionDirectory, filePart);
}

std::string FileUtils::pathInDirectory(const std::string& directory, const std::string& filename) const {
    std::string path = normalizePath(withTrailingSlash(directory) + filename);
    return fileExistsAt(path) ? path : "";
}

// Places the name in the folder of relativeFile without checking that it exists: "b.png" next to
// "ui/a.plist" gives "ui/b.png" when the dictionary does not map "b.png".
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    size_t slash = relativeFile.rfind('/');
    std::string directory = slash == std::string::npos ? "" : relativeFile.substr(0, slash + 1);
    return directory + lookupMappedName(filename);
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dictionary = getValueMapFromFile(fullPath);
    if (dictionary.empty()) return;
    auto metadata = dictionary.find("metadata");
    int version = 0;
    if (metadata != dictionary.end() && metadata->second.getType() == Value::Type::MAP) {
        auto versionEntry = metadata->second.getMap().find("version");
        if (versionEntry != metadata->second.getMap().end()) version = versionEntry->second.toInt();
    }
    // Only version 1 is accepted. Without metadata or a version entry the number stays 0, and the
    // dictionary already in use is kept.
    if (version != 1) return;
    auto filenames = dictionary.find("filenames");
    bool hasNames = filenames != dictionary.end() && filenames->second.getType() == Value::Type::MAP;
    // A version 1 file without a "filenames" map replaces the current dictionary with ValueMapNull
    // instead of leaving it in place.
    setLookupDictionary(hasNames ? filenames->second.getMap() : ValueMapNull);
}

void FileUtils::setLookupDictionary(const ValueMap& map) {
    // Cached paths were found under the old mapping and could hide the new one.
    _fullPathCache.clear();
    _filenameLookupDict = map;
}

// ---- path utilities ----

std::string FileUtils::normalizePath(const std::string& path) const {
    std::string result = path;
    for (size_t at = result.find("/./"); at != std::string::npos; at = result.find("/./", at + 1)) {
        result.replace(at, 3, "/");
    }
    if (result.size() >= 2 && result.compare(result.size() - 2, 2, "/.") == 0) result.resize(result.size() - 2);
    // Only a whole ".." component climbs: "a..b" is an ordinary name.
    for (;;) {
        // Each pass removes the first ".." together with the component before it, so
        // "/a/b/../../c" becomes "/a/../c" and then "/c". The loop ends at a ".." that has no
        // component with a leading slash before it; "../a" and "a/.." therefore stay as they are.
        size_t parent = findParentComponent(result);
        if (parent == std::string::npos || parent <= 2) break;
        size_t slash = result.rfind('/', parent - 2);
        if (slash == std::string::npos) break;
        result.erase(slash, parent + 2 - slash);
    }
    return result;
}

// The result has no trailing slash. A bare name and a path directly under the root, such as "/a",
// both give an empty string.
std::string FileUtils::getFileDir(const std::string& path) const {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "";
    return normalizePath(path.substr(0, slash));
}

std::string FileUtils::getFileExtension(const std::string& path) const {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return "";
    std::string extension = path.substr(dot);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return extension;
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::getSuitableFOpen(const std::string& path) const { return path; }

// ---- existence and directories ----

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute paths need their own check, since fullPathForFilename returns them whether or not
    // anything is there.
    if (isAbsolutePath(filename)) return fileExistsAt(normalizePath(filename));
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::directoryExistsAt(const std::string& fullPath) const {
    struct stat info;
    return stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return directoryExistsAt(normalizePath(dirPath));
    // Unlike fullPathForFilename, a cached path is examined again here, so a directory that has
    // since been removed gives false.
    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) return directoryExistsAt(cached->second);
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            // For an absolute search path this call only normalizes the joined text, so the
            // directory test that follows is what decides.
            std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (directoryExistsAt(candidate)) {
                // Shares the cache with file lookups, so fullPathForFilename then answers this
                // name with the directory's path.
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> files;
    std::string fullPath = fullPathForFilename(dirPath);
    if (isDirectoryExist(fullPath)) DirectoryListing::list(fullPath, &files);
    return files;
}

// Appends to the caller's vector without clearing it, and adds nothing when the name does not lead
// to a directory.
void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const {
    std::string fullPath = fullPathForFilename(dirPath);
    if (isDirectoryExist(fullPath)) DirectoryListing::listRecursively(fullPath, files);
}

// Returns the path to work on, or an empty string when WriteSandbox::check refuses it. Callers
// must test for empty before they touch the disk.
std::string FileUtils::sandboxedWritePath(const std::string& path, const char* operation) const {
    // Asked first, because asking for the writable folder creates it.
    if (isAbsolutePath(path) && WriteSandbox::allows(path, std::string())) return path;
    const std::string writable = getWritablePath();
    const std::string resolved = WriteSandbox::resolve(path, writable);
    return WriteSandbox::check(resolved, writable, operation) ? resolved : std::string();
}

bool FileUtils::createDirectory(const std::string& path) {
    // A directory that can already be found counts as success, and no write path is asked for.
    if (isDirectoryExist(path)) return true;
    const std::string target = sandboxedWritePath(path, "FileUtils::createDirectory");
    return !target.empty() && createDirectoryTree(target);
}

// Creates the path piece by piece, each prefix keeping its separator: "/data/a/b" goes through
// "/", "/data/", "/data/a/" and "/data/a/b". Prefixes made before a failure are left in place.
bool FileUtils::createDirectoryTree(const std::string& path) {
    std::string prefix;
    size_t start = 0;
    while (start < path.size()) {
        size_t separator = path.find_first_of("/\\", start);
        size_t end = separator == std::string::npos ? path.size() : separator + 1;
        prefix += path.substr(start, end - start);
        start = end;
        DIR* existing = opendir(prefix.c_str());
        if (existing != nullptr) {
            closedir(existing);
            continue;
        }
        // EEXIST is no failure: the directory may exist without being readable, so that opendir
        // failed, or it may have appeared since that test.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create directory %s: %s", prefix.c_str(), strerror(errno));
            return false;
        }
    }
    // A piece that already exists as a file passes mkdir's "exists" test but is no directory.
    struct stat info;
    bool created = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!created) log("FileUtils: cannot create directory %s: a file is in the way", path.c_str());
    return created;
}

bool FileUtils::removeDirectory(const std::string& path) {
    const std::string target = sandboxedWritePath(path, "FileUtils::removeDirectory");
    // With Continue, one entry that cannot be removed does not keep the others from being deleted,
    // so a false result may still leave the tree partly removed.
    return !target.empty() && DirectoryTreeRemover::remove(target, DirectoryTreeRemover::OnFailure::Continue);
}

bool FileUtils::removeFile(const std::string& path) {
    const std::string target = sandboxedWritePath(path, "FileUtils::removeFile");
    return !target.empty() && remove(target.c_str()) == 0;
}

// The parts are joined as they are, so the folder has to end with a slash.
bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    const std::string from = sandboxedWritePath(oldfullpath, "FileUtils::renameFile");
    // The new path is resolved only once the old one was accepted, so a refused source ends the
    // call early. An existing file at the new path is replaced by rename.
    const std::string to = from.empty() ? std::string() : sandboxedWritePath(newfullpath, "FileUtils::renameFile");
    return !to.empty() && rename(from.c_str(), to.c_str()) == 0;
}

// Returns -1 when the name cannot be resolved or examined, which keeps that case apart from an
// empty file with size 0.
long FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = isAbsolutePath(filepath) ? filepath : fullPathForFilename(filepath);
    struct stat info;
    if (fullPath.empty() || stat(fullPath.c_str(), &info) != 0) return -1;
    return static_cast<long>(info.st_size);
}

// ---- reads ----

FileReadStatus FileUtils::readFileContents(const std::string& filename, ResizableBuffer* buffer) {
    std::string fullPath = filename.empty() ? "" : fullPathForFilename(filename);
    // A missing file is an ordinary answer that callers ask for (optional files, search
    // probes), so it is told by the status alone, also when it was named by its path.
    if (fullPath.empty()) return FileReadStatus::NotExists;
    // The unique_ptr closes the file on every return below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(getSuitableFOpen(fullPath).c_str(), "rb"), &fclose);
    if (file == nullptr) {
        if (errno != ENOENT) log("FileUtils: cannot open %s: %s", fullPath.c_str(), strerror(errno));
        return FileReadStatus::OpenFailed;
    }
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0) {
        log("FileUtils: cannot examine %s: %s", fullPath.c_str(), strerror(errno));
        return FileReadStatus::ReadFailed;
    }
    size_t size = static_cast<size_t>(info.st_size);
    buffer->resize(size);
    // The buffer reports failed memory only through a null pointer, so it is tested before fread.
    // An empty file skips the test, as it needs no memory.
    if (size > 0 && buffer->buffer() == nullptr) {
        log("FileUtils: no memory for the %zu bytes of %s", size, fullPath.c_str());
        return FileReadStatus::ReadFailed;
    }
    size_t read = size == 0 ? 0 : fread(buffer->buffer(), 1, size, file.get());
    if (read < size) {
        // The buffer is cut to the bytes that did arrive, so its size matches its contents even
        // though the status reports a failure.
        buffer->resize(read);
        log("FileUtils: read only %zu of %zu bytes of %s", read, size, fullPath.c_str());
        return FileReadStatus::ReadFailed;
    }
    return FileReadStatus::OK;
}

// An empty file and a failed read both give an empty string; callers that must tell them apart
// need the status of readFileContents.
std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    if (readFileContents(filename, &buffer) != FileReadStatus::OK) return "";
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    // A fresh Data is returned on failure, so a partly filled buffer does not reach the caller.
    if (readFileContents(filename, &buffer) != FileReadStatus::OK) return Data();
    return data;
}

unsigned char* FileUtils::readFileBytes(const std::string& filename, const char* mode, int64_t* size) {
    Data data = getDataFromFile(filename);
    // Detaching keeps the bytes alive after the local Data is destroyed; from here on they belong
    // to the caller.
    return data.detachBuffer(size);
}

unsigned char* FileUtils::readZipEntry(const std::string& zipPath, const std::string& entryName, int64_t* size) {
    *size = 0;
    // The size was set to 0 above, so the early null returns come with a size of 0. The size
    // pointer must not be null.
    if (zipPath.empty()) return nullptr;
    unzFile archive = unzOpen(getSuitableFOpen(zipPath).c_str());
    if (archive == nullptr) {
        if (errno != ENOENT) log("FileUtils: cannot open zip archive %s", zipPath.c_str());
        return nullptr;
    }
    unsigned char* bytes = ZipUtils::readEntry(archive, entryName, size);
    unzClose(archive);
    return bytes;
}

// ---- writes ----

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
    // The string's bytes are lent to a Data for the call and taken back before it can free them.
    Data data;
    data.adoptBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                     static_cast<int64_t>(text.size()));
    // The result is held in a variable because the bytes have to be detached before the function
    // returns.
    bool written = writeDataToFile(data, fullPath);
    data.detachBuffer();
    return written;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    const std::string target = sandboxedWritePath(fullPath, "FileUtils::writeDataToFile");
    return !target.empty() &&
           FileWriter::write(getSuitableFOpen(target), data.getBytes(), static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) {
    // Works on a copy, so pruning does not alter the caller's map.
    ValueMap pruned = map;
    pruneNullEntries(pruned);
    std::string xml;
    // The text is built before the write path is asked for, so a map that cannot be written as XML
    // leaves the disk untouched.
    if (!PlistXmlWriter::write(Value(std::move(pruned)), &xml)) return false;
    const std::string target = sandboxedWritePath(fullPath, "FileUtils::writeValueMapToFile");
    return !target.empty() && FileWriter::writeAtomically(getSuitableFOpen(target), xml.data(), xml.size());
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath) {
    std::string xml;
    // Follows the same order as writeValueMapToFile: no path is resolved unless the XML could be
    // built.
    if (!PlistXmlWriter::write(Value(vector), &xml)) return false;
    const std::string target = sandboxedWritePath(fullPath, "FileUtils::writeValueVectorToFile");
    return !target.empty() && FileWriter::writeAtomically(getSuitableFOpen(target), xml.data(), xml.size());
}

// ---- property lists: the platform layer reads and writes them ----

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char* bytes, int64_t size) { return ValueMap(); }

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) { return ValueVector(); }

// The false result tells the caller that nothing was written.
bool FileUtils::writeToFile(const ValueMap& map, const std::string& fullPath) { return false; }

// Leaves the map unchanged. writeValueMapToFile calls it before building the XML, so entries
// dropped here would be absent from the file.
void FileUtils::pruneNullEntries(ValueMap& map) {}

void FileUtils::pruneNullElements(ValueVector& vector) {}

}  // namespace kite
