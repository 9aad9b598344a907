#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace bindings {

// What the binding tables registered, row by row, for the generated script reference and
// type declarations. Recording is off unless a tool turns it on before the engine starts:
// the game's registrations pay one test per class.
class ApiCatalog {
public:
    // One argument or result: its script type in declaration syntax and the conversion
    // that reads or writes it (the native type's standard one, or the one a row names).
    struct Value {
        std::string scriptType;
        std::string conversion;
        // A pointer to a native class: its type's mangled name, resolved to the script class
        // bound to it when the catalog is read ("" otherwise).
        std::string boundType;
    };
    // One count form of a call: the arguments, how many are required, the result.
    struct Form {
        std::vector<Value> arguments;
        size_t required = 0;
        bool anyArguments = false;  // reads the call itself: any count, any values
        Value result;
    };
    enum class MemberKind { Method, Static, Property, Constant, ScriptCtor };
    struct Member {
        MemberKind kind = MemberKind::Method;
        std::string name;
        std::vector<Form> forms;  // methods and static functions
        Value type;               // properties
        bool readable = false;
        bool writable = false;
        int32_t value = 0;  // constants
    };
    enum class ConstructorKind { None, Forms };
    struct ClassEntry {
        std::string nativeType;  // mangled
        std::string namespaceName;
        std::string name;        // empty for members added to a class another table registered
        std::string parentNativeType;
        ConstructorKind constructorKind = ConstructorKind::None;
        std::vector<Form> constructorForms;
        std::vector<Member> members;
    };

    static void startRecording() { _recording = true; }
    static bool isRecording() { return _recording; }
    static void add(ClassEntry entry);
    static const std::vector<ClassEntry>& classes();
    // The namespace-qualified script name of the class bound to a native type, or "".
    static std::string scriptClassOf(const std::string& nativeType);

private:
    static bool _recording;
};

}  // namespace bindings
}  // namespace kite
