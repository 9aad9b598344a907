#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unzip.h>

// One entry as the reader hands it out: its name and its bytes, each absent when the
// archive gave none (no archive, a directory, an entry that could not be read).
struct ZipEntryText {
    std::optional<std::string> fileName;
    std::optional<std::string> fileContent;
};

// Reads a zip archive that the game already holds in memory, entry by entry, without
// copying the archive: the bytes are read in place until the archive is closed.
class UnzipExtend {
public:
    static constexpr size_t kInitialBufferSize = 819200;
    static constexpr size_t kReadBlockSize = 8192;
    // The MS-DOS directory attribute alone: such an entry has no content to read.
    static constexpr unsigned long kDirectoryAttributes = 16;

    UnzipExtend();
    // An archive still open is closed: its bytes may go right after.
    ~UnzipExtend();
    UnzipExtend(const UnzipExtend&) = delete;
    UnzipExtend& operator=(const UnzipExtend&) = delete;

    // Opens the archive over the bytes, closing one that is open. `bytesOwner` keeps the
    // bytes valid and is let go when the archive is closed. The number of entries, or 0
    // when the bytes are no readable archive.
    uint32_t unzipBuffer(const void* bytes, size_t length, std::shared_ptr<void> bytesOwner = nullptr);
    // The current entry, then the reader moves on; at the last entry it stays there.
    ZipEntryText getNextZipFile();
    void unzipClose();

    bool isOpen() const { return _archive != nullptr; }
    size_t getReadBufferSize() const { return _readBuffer.size(); }

private:
    std::optional<std::string> readCurrentEntry();
    // False when the entry would outgrow what any reader of the engine unpacks.
    bool growBuffer(size_t needed);

    std::vector<uint8_t> _readBuffer;
    int32_t _readLength = 0;
    unzFile _archive = nullptr;
    std::shared_ptr<void> _bytesOwner;
};
