/*
 * Writes a stopped download's state as one JSON object and reads it back. encode marks the object
 * with a format key and version, and decode checks that mark before anything else. decode fills a
 * local object and hands it over only after the last check, so refused bytes leave the caller's
 * object as it was. Both sides spell out the member names, which must stay the same in each.
 */
#include "host/urlsession/ResumeData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace kite {
namespace host {

namespace {

constexpr const char* kFormatKey = "kiteResumeData";
// decode accepts this number alone, so raising it makes data stored under the old one unreadable.
constexpr int kFormatVersion = 1;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(Writer& writer, const char* key, const std::string& value) {
    writer.Key(key);
    // The explicit length keeps a NUL inside the value, where the C string alone would end.
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// An array of [name, value] pairs, not an object, keeps the order and any repeated names.
void writeHeaders(Writer& writer, const std::vector<UrlRequest::Header>& headers) {
    writer.Key("headers");
    writer.StartArray();
    for (const auto& header : headers) {
        writer.StartArray();
        writer.String(header.first.c_str(), static_cast<rapidjson::SizeType>(header.first.size()));
        writer.String(header.second.c_str(), static_cast<rapidjson::SizeType>(header.second.size()));
        writer.EndArray();
    }
    writer.EndArray();
}

bool readString(const rapidjson::Value& object, const char* key, std::string* out) {
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString()) return false;
    out->assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// On false, out may already hold the pairs read before the bad one; decode passes its local
// object, which is then dropped.
bool readHeaders(const rapidjson::Value& object, std::vector<UrlRequest::Header>* out) {
    auto member = object.FindMember("headers");
    if (member == object.MemberEnd() || !member->value.IsArray()) return false;
    for (const auto& pair : member->value.GetArray()) {
        if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsString() || !pair[1].IsString()) return false;
        out->emplace_back(std::string(pair[0].GetString(), pair[0].GetStringLength()),
                          std::string(pair[1].GetString(), pair[1].GetStringLength()));
    }
    return true;
}

}  // namespace

// Without a slash the name cannot leave its folder, and "." and ".." would name folders. A NUL
// would cut the name short in a C file call: "a\0b" would open "a".
bool ResumeData::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<uint8_t> ResumeData::encode() const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key(kFormatKey);
    writer.Int(kFormatVersion);
    writeString(writer, "url", request.url);
    writeHeaders(writer, request.headers);
    writer.Key("timeout");
    writer.Double(request.timeoutInterval);
    writeString(writer, "partialFile", partialFileName);
    writer.Key("bytesReceived");
    writer.Int64(bytesReceived);
    writeString(writer, "validator", validator);
    // A bound of 0 is not written; decode then keeps the default of a new UrlRequest.
    if (request.maxDownloadBytes > 0) {
        writer.Key("maxDownloadBytes");
        writer.Uint64(request.maxDownloadBytes);
    }
    writer.EndObject();
    const auto* text = reinterpret_cast<const uint8_t*>(buffer.GetString());
    return std::vector<uint8_t>(text, text + buffer.GetSize());
}

bool ResumeData::decode(const std::vector<uint8_t>& bytes, ResumeData* out) {
    rapidjson::Document document;
    // The length is passed because the bytes carry no terminating NUL.
    document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    auto version = document.FindMember(kFormatKey);
    if (version == document.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != kFormatVersion) {
        return false;
    }
    ResumeData data;
    auto timeout = document.FindMember("timeout");
    auto received = document.FindMember("bytesReceived");
    // Each end test must come before the use of its member's value. IsNumber takes a time-out of
    // 60 as well as 60.5, while IsInt64 refuses a byte count of 1.5.
    if (!readString(document, "url", &data.request.url) || !readHeaders(document, &data.request.headers) ||
        !readString(document, "partialFile", &data.partialFileName) ||
        !readString(document, "validator", &data.validator) || timeout == document.MemberEnd() ||
        !timeout->value.IsNumber() || received == document.MemberEnd() || !received->value.IsInt64()) {
        return false;
    }
    data.request.timeoutInterval = timeout->value.GetDouble();
    data.bytesReceived = received->value.GetInt64();
    // Absent from the data of unbounded downloads and of earlier versions.
    auto bound = document.FindMember("maxDownloadBytes");
    if (bound != document.MemberEnd()) {
        if (!bound->value.IsUint64()) return false;
        data.request.maxDownloadBytes = bound->value.GetUint64();
    }
    // Values of the right type can still be out of range, such as -1 bytes or a file named "../x".
    if (data.bytesReceived < 0 || data.request.timeoutInterval < 0 || !isPlainFileName(data.partialFileName)) {
        return false;
    }
    *out = std::move(data);
    return true;
}

}  // namespace host
}  // namespace kite
