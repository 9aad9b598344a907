#pragma once

#include <string>
#include <vector>

#include "tools/api-docs/ApiModel.h"

namespace kite {
namespace apidocs {

// types/kite.d.ts: every global, namespace and class, typed from the tables' conversions,
// one overload per count form.
class DeclarationWriter {
public:
    static std::string write(const ApiModel& model);
    // One count form as a parameter list and result: "(filePath: string, loop?: boolean): number",
    // the arguments named as given, argN past the names.
    static std::string signatureOf(const ApiModel& model, const bindings::ApiCatalog::Form& form, bool withResult,
                                   const std::vector<std::string>& names = {});
    // What follows a method's name in its declarations, one overload each: the described
    // signatures of its path where the descriptions give them, else its count forms.
    static std::vector<std::string> methodForms(const ApiModel& model, const ApiClass& cls,
                                                const bindings::ApiCatalog::Member& member);
    // The parameter lists of the class's constructor, one overload each ("(url: string)").
    static std::vector<std::string> constructorForms(const ApiModel& model, const ApiClass& cls);
    // Whether a described signature is a call's ("(x: number): void") rather than a type.
    static bool isCallSignature(const std::string& text);
    // A property's declared type: the described one, else the table's.
    static std::string propertyType(const ApiModel& model, const ApiClass& cls,
                                    const bindings::ApiCatalog::Member& member);
    // The argument names given for a member's own path that do not name each argument of
    // its longest form, one line each ("spine.Skin.getAttachment: 3 names given for 2
    // arguments"): they were written for another operation than the one bound.
    static std::vector<std::string> misfitArgumentNames(const ApiModel& model);
    // A member name as declarations spell it (quoted when it is no identifier).
    static std::string memberName(const std::string& name);
};

}  // namespace apidocs
}  // namespace kite
