/*
 * Loads the binary form in two stages. The raw blocks are first copied into a borrowed
 * DragonBonesData at the places the JSON header's offset list gives, then the header goes to the
 * JSON parser, which links its records to those arrays. The order matters, because the header
 * parser checks records against arrays that must already be filled. A refusal logs one line and
 * returns null, and borrowed data goes back to its pool.
 */
#include "dragonbones/runtime/parser/BinaryDataParser.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <rapidjson/document.h>

#include "dragonbones/runtime/model/DragonBonesData.h"
#include "foundation/Log.h"

namespace dragonBones {

namespace {

constexpr std::size_t TagSize = 4;
constexpr std::size_t PreambleSize = 12;  // tag, version, header length
constexpr int BlockCount = 6;             // int, float, frame int, frame float, frame, timeline

// Builds the number byte by byte, lowest first, so neither the machine's byte order nor the
// alignment of the pointer matters.
uint32_t readUint32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Copies one block into its array after checking it lies inside the blocks.
template <class T>
bool readBlock(const char* blocks, std::size_t blocksLength, double offset, double length, std::vector<T>& out) {
    // The negated comparisons also refuse NaN. Length is compared with what remains after the
    // offset: in 12 bytes of blocks, offset 6 with length 8 fails because only 6 remain.
    if (!(offset >= 0.0) || !(length >= 0.0) || offset != std::floor(offset) || length != std::floor(length) ||
        offset > static_cast<double>(blocksLength) || length > static_cast<double>(blocksLength) - offset ||
        std::fmod(length, static_cast<double>(sizeof(T))) != 0.0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(length) / sizeof(T));
    if (!out.empty()) {
        std::memcpy(out.data(), blocks + static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }
    return true;
}

}  // namespace

bool BinaryDataParser::isBinary(const char* bytes, std::size_t length) {
    return bytes && length >= TagSize && std::memcmp(bytes, "DBDT", TagSize) == 0;
}

DragonBonesData* BinaryDataParser::parseDragonBonesData(const char* bytes, std::size_t length, float scale) {
    if (!isBinary(bytes, length)) {
        kite::log("DragonBones: binary data without the DBDT tag");
        return nullptr;
    }
    if (length < PreambleSize) {
        kite::log("DragonBones: binary data cut short in its preamble (%zu bytes)", length);
        return nullptr;
    }
    const std::size_t headerLength = readUint32(bytes + 8);
    // The subtraction cannot wrap, since shorter files have been refused above.
    if (headerLength > length - PreambleSize) {
        kite::log("DragonBones: binary data cut short: header of %zu bytes in a file of %zu", headerLength, length);
        return nullptr;
    }
    const char* header = bytes + PreambleSize;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(header, headerLength);
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("offset") ||
        !document["offset"].IsArray() || document["offset"].Size() < 2 * BlockCount) {
        kite::log("DragonBones: binary data without a readable header and block list");
        return nullptr;
    }
    const rapidjson::Value& offsets = document["offset"];
    for (rapidjson::SizeType i = 0; i < 2 * BlockCount; ++i) {
        if (!offsets[i].IsNumber()) {
            kite::log("DragonBones: binary data with a block list of wrong type");
            return nullptr;
        }
    }
    const char* blocks = header + headerLength;
    const std::size_t blocksLength = length - PreambleSize - headerLength;
    auto at = [&offsets](int index) { return offsets[static_cast<rapidjson::SizeType>(index)].GetDouble(); };
    DragonBonesData* data = BaseObject::borrowObject<DragonBonesData>();
    // The list holds an offset and a length for each block in this fixed order; the first block
    // that does not fit stops the rest.
    const bool blocksFit = readBlock(blocks, blocksLength, at(0), at(1), data->intArray) &&
                           readBlock(blocks, blocksLength, at(2), at(3), data->floatArray) &&
                           readBlock(blocks, blocksLength, at(4), at(5), data->frameIntArray) &&
                           readBlock(blocks, blocksLength, at(6), at(7), data->frameFloatArray) &&
                           readBlock(blocks, blocksLength, at(8), at(9), data->frameArray) &&
                           readBlock(blocks, blocksLength, at(10), at(11), data->timelineArray);
    if (!blocksFit) {
        kite::log("DragonBones: binary data with a block outside the file");
        data->returnToPool();
        return nullptr;
    }
    // The header parser takes over the data and returns it to the pool itself on failure, so
    // nothing is released here.
    return _headerParser.parseBinaryHeader(header, headerLength, data, scale);
}

}  // namespace dragonBones
