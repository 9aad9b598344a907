/*
 * Converts between JSON text and Value trees, with rapidjson doing the tokenising and formatting.
 * parse checks the nesting depth, builds a rapidjson document and copies it recursively into a
 * Value, so the result does not depend on the document's lifetime. write walks the tree the other
 * way and streams it into a buffer.
 */
#include "publisher-sdk/util/QLJson.h"

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/JsonNesting.h"

namespace kite {
namespace sdk {

namespace {

Value fromJson(const rapidjson::Value& json) {
    if (json.IsObject()) {
        ValueMap map;
        for (const auto& member : json.GetObject()) {
            // The explicit length keeps names that contain a zero byte whole. When a name occurs
            // twice in an object, the later member replaces the earlier one.
            map[std::string(member.name.GetString(), member.name.GetStringLength())] = fromJson(member.value);
        }
        return Value(std::move(map));
    }
    if (json.IsArray()) {
        ValueVector vector;
        for (const auto& item : json.GetArray()) vector.push_back(fromJson(item));
        return Value(std::move(vector));
    }
    if (json.IsString()) return Value(std::string(json.GetString(), json.GetStringLength()));
    if (json.IsBool()) return Value(json.GetBool());
    // This test must come before IsNumber, which is also true for integers. 7 becomes an integer,
    // whereas 3000000000 does not fit 32 bits and becomes a double.
    if (json.IsInt()) return Value(json.GetInt());
    if (json.IsNumber()) return Value(json.GetDouble());
    return Value();
}

void writeValue(rapidjson::Writer<rapidjson::StringBuffer>& writer, const Value& value) {
    switch (value.getType()) {
        case Value::Type::MAP:
            writer.StartObject();
            for (const auto& member : value.getMap()) {
                writer.Key(member.first.c_str(), static_cast<rapidjson::SizeType>(member.first.size()));
                writeValue(writer, member.second);
            }
            writer.EndObject();
            break;
        case Value::Type::VECTOR:
            writer.StartArray();
            for (const Value& item : value.getVector()) writeValue(writer, item);
            writer.EndArray();
            break;
        case Value::Type::STRING: {
            const std::string text = value.toString();
            writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        case Value::Type::BOOLEAN: writer.Bool(value.toBool()); break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER: writer.Int(value.toInt()); break;
        case Value::Type::UNSIGNED: writer.Uint(value.toUnsigned()); break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: {
            const double number = value.toDouble();
            // Whole doubles are written as integers, so 3000000000, which parse stores as a
            // double, comes out with the same digits and not as "3000000000.0". The bound keeps
            // the cast inside the 64-bit range.
            if (number == std::trunc(number) && std::fabs(number) < 9.2e18) {
                writer.Int64(static_cast<int64_t>(number));
            } else {
                writer.Double(number);
            }
            break;
        }
        // A none value ends up here, which matches fromJson turning null into none.
        default: writer.Null(); break;
    }
}

}  // namespace

std::optional<Value> QLJson::parse(const std::string& text) {
    // The texts are the servers' answers, and both the reader and fromJson recurse once
    // per level: one nested deeper than any answer is refused as not JSON.
    if (!jsonNestsWithin(text.data(), text.size(), kJsonNestingLimit)) return std::nullopt;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // Parsing must consume the whole text: an empty text or anything but whitespace after the
    // first value is an error and gives none.
    if (document.HasParseError()) return std::nullopt;
    // The top level may be an array or a single value as well as an object, so callers that need a
    // dictionary must check the type.
    return fromJson(document);
}

std::string QLJson::write(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writeValue(writer, value);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace sdk
}  // namespace kite
