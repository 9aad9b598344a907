/*
 * Looks up keys in a server answer of any shape and judges from "ret" whether the request was
 * accepted.
 */
#include "publisher-sdk/flow/QLAnswerReader.h"

namespace kite {
namespace sdk {

const Value& QLAnswerReader::member(const Value& answer, const char* key) {
    // The result refers into the answer itself, so it must not be used after the answer is gone.
    if (answer.getType() != Value::Type::MAP) return Value::Null;
    auto found = answer.getMap().find(key);
    return found == answer.getMap().end() ? Value::Null : found->second;
}

bool QLAnswerReader::isAccepted(const Value& answer) {
    // Null is tested apart from 0, so an answer without "ret" counts as refused.
    const Value& ret = member(answer, "ret");
    return !ret.isNull() && ret.toInt() == 0;
}

}  // namespace sdk
}  // namespace kite
