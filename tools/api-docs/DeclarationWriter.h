#pragma once

#include <string>

#include "tools/api-docs/ApiModel.h"

namespace kite {
namespace apidocs {

// types/kite.d.ts: every global, namespace and class, typed from the tables' conversions,
// one overload per count form.
class DeclarationWriter {
public:
    static std::string write(const ApiModel& model);
    // One count form as a parameter list and result: "(arg0: number, arg1?: string): void".
    static std::string signatureOf(const ApiModel& model, const bindings::ApiCatalog::Form& form, bool withResult);
    // A member name as declarations spell it (quoted when it is no identifier).
    static std::string memberName(const std::string& name);
};

}  // namespace apidocs
}  // namespace kite
