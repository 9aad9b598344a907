/*
 * Walks a zip archive held in memory and hands out each entry's name and unpacked bytes.
 * unzipBuffer opens the archive and returns the entry count; callers use it to bound their
 * getNextZipFile calls, since the walk gives no end signal. Content is unpacked block by block
 * into _readBuffer, which is reused and never shrinks, then copied out.
 */
#include "bindings/jslib/UnzipExtend.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/files/ZipUtils.h"

UnzipExtend::UnzipExtend() : _readBuffer(kInitialBufferSize, 0) {}

UnzipExtend::~UnzipExtend() { unzipClose(); }

uint32_t UnzipExtend::unzipBuffer(const void* bytes, size_t length, std::shared_ptr<void> bytesOwner) {
    unzipClose();
    _archive = kite::ZipUtils::openZipFromMemory(bytes, length);
    // The owner has not been stored yet, so on this path it is let go as the call returns.
    if (_archive == nullptr) return 0;
    _bytesOwner = std::move(bytesOwner);
    unz_global_info info;
    if (unzGetGlobalInfo(_archive, &info) != UNZ_OK) return 0;
    return static_cast<uint32_t>(info.number_entry);
}

ZipEntryText UnzipExtend::getNextZipFile() {
    ZipEntryText entry;
    if (_archive == nullptr) return entry;
    unz_file_info info;
    if (unzGetCurrentFileInfo(_archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
        // The name is asked for at its own length: names of any length arrive whole.
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo(_archive, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) == UNZ_OK) {
            entry.fileName = std::move(name);
            if (info.external_fa != kDirectoryAttributes && unzOpenCurrentFile(_archive) == UNZ_OK) {
                entry.fileContent = readCurrentEntry();
                unzCloseCurrentFile(_archive);
            }
        }
    }
    unzGoToNextFile(_archive);
    return entry;
}

void UnzipExtend::unzipClose() {
    if (_archive != nullptr) unzClose(_archive);
    _archive = nullptr;
    // The owner goes last, because until unzClose has returned the archive may still read the
    // bytes.
    _bytesOwner.reset();
}

std::optional<std::string> UnzipExtend::readCurrentEntry() {
    _readLength = 0;
    uint8_t block[kReadBlockSize];
    for (;;) {
        std::memset(block, 0, sizeof(block));
        const int count = unzReadCurrentFile(_archive, block, sizeof(block));
        if (count < 0) return std::nullopt;
        if (count == 0) {
            // _readLength marks the end of the entry; the buffer beyond it may hold bytes of an
            // earlier, longer one.
            return std::string(reinterpret_cast<const char*>(_readBuffer.data()), static_cast<size_t>(_readLength));
        }
        const size_t needed = static_cast<size_t>(_readLength) + static_cast<size_t>(count);
        // At exactly 819200 bytes growBuffer is called but leaves the size alone, and the block
        // still fits. The next full block needs 827392 and doubles the buffer to 1638400.
        if (needed >= _readBuffer.size() && !growBuffer(needed)) return std::nullopt;
        std::memcpy(_readBuffer.data() + _readLength, block, static_cast<size_t>(count));
        _readLength += count;
    }
}

bool UnzipExtend::growBuffer(size_t needed) {
    if (needed > kite::ZipUtils::kMaxUnpackedSize) {
        kite::log("UnzipExtend: a zip entry of more than %zu bytes is not read", kite::ZipUtils::kMaxUnpackedSize);
        return false;
    }
    size_t size = _readBuffer.size();
    while (size < needed) size *= 2;
    _readBuffer.resize(size, 0);
    return true;
}
