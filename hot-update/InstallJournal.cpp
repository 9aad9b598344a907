/*
 * Writes the plan of an installation to disk as one JSON object and reads it back. Saving builds
 * the whole text in memory and hands it over in a single write; loading checks nesting, syntax,
 * member types and each path while it fills the object. Both directions spell the member names as
 * literals, so a name changed on one side must change on the other, and a journal already on disk
 * under the old name would no longer load.
 */
#include "hot-update/InstallJournal.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <iterator>

#include "foundation/JsonNesting.h"
#include "foundation/files/FileWriter.h"
#include "hot-update/AssetPathGuard.h"

namespace kite {
namespace extension {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Passing the length keeps a path whole even if it contains a NUL.
void writeString(Writer& writer, const std::string& text) {
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeMove(Writer& writer, const InstallMove& move) {
    writer.StartObject();
    writer.Key("from");
    writeString(writer, move.from);
    writer.Key("to");
    writeString(writer, move.to);
    writer.Key("replaces");
    writer.Bool(move.replaces);
    writer.EndObject();
}

void writeStrings(Writer& writer, const char* key, const std::vector<std::string>& texts) {
    writer.Key(key);
    writer.StartArray();
    for (const std::string& text : texts) writeString(writer, text);
    writer.EndArray();
}

// Cuts one trailing slash before the check: "res/img/" is tested as "res/img", while "/" becomes
// empty and is refused like an empty path.
bool isSafe(const std::string& path) {
    // Folders are recorded with their trailing "/".
    std::string name = !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    return !name.empty() && AssetPathGuard::isSafeAssetPath(name);
}

// All three members must be present with the right type, and unknown ones are ignored. The paths
// are checked after they are stored, so `move` may be filled even when this returns false.
bool readMove(const rapidjson::Value& value, InstallMove* move) {
    if (!value.IsObject()) return false;
    auto from = value.FindMember("from");
    auto to = value.FindMember("to");
    auto replaces = value.FindMember("replaces");
    if (from == value.MemberEnd() || !from->value.IsString() || to == value.MemberEnd() || !to->value.IsString() ||
        replaces == value.MemberEnd() || !replaces->value.IsBool()) {
        return false;
    }
    move->from.assign(from->value.GetString(), from->value.GetStringLength());
    move->to.assign(to->value.GetString(), to->value.GetStringLength());
    move->replaces = replaces->value.GetBool();
    return isSafe(move->from) && isSafe(move->to);
}

// Appends to `out`. An empty array is fine, but a missing one fails the whole journal.
bool readStrings(const rapidjson::Value& root, const char* key, std::vector<std::string>* out) {
    auto member = root.FindMember(key);
    if (member == root.MemberEnd() || !member->value.IsArray()) return false;
    for (const rapidjson::Value& element : member->value.GetArray()) {
        if (!element.IsString()) return false;
        out->emplace_back(element.GetString(), element.GetStringLength());
        if (!isSafe(out->back())) return false;
    }
    return true;
}

}  // namespace

bool InstallJournal::save(const std::string& path) const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("files");
    writer.StartArray();
    for (const InstallMove& move : files) writeMove(writer, move);
    writer.EndArray();
    writeStrings(writer, "deletions", deletions);
    writeStrings(writer, "addedDirectories", addedDirectories);
    writer.Key("manifest");
    writeMove(writer, manifest);
    writer.EndObject();
    return FileWriter::writeAtomically(path, buffer.GetString(), buffer.GetSize());
}

// Starts from an empty journal, so nothing from an earlier load survives. After false the contents
// must not be used: if the third of five file entries is bad, `files` holds three.
bool InstallJournal::load(const std::string& path) {
    *this = InstallJournal();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The reader recurses once per level, and every start loads the journal: a damaged one
    // nested too deep would crash each of them instead of being taken as unreadable.
    if (!jsonNestsWithin(text.data(), text.size(), kJsonNestingLimit)) return false;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    auto fileList = document.FindMember("files");
    auto manifestEntry = document.FindMember("manifest");
    // The array type is tested here because GetArray requires it; for the manifest entry presence
    // is enough, since readMove tests the type itself.
    if (fileList == document.MemberEnd() || !fileList->value.IsArray() || manifestEntry == document.MemberEnd()) {
        return false;
    }
    for (const rapidjson::Value& element : fileList->value.GetArray()) {
        files.emplace_back();
        if (!readMove(element, &files.back())) return false;
    }
    return readMove(manifestEntry->value, &manifest) && readStrings(document, "deletions", &deletions) &&
           readStrings(document, "addedDirectories", &addedDirectories);
}

}  // namespace extension
}  // namespace kite
