#pragma once

#include "renderer/gfx/GLDispatch.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace kite {
namespace renderer {

// Records every GL call the layer makes while it lives, as text such as
// "BindBuffer(34962, 5)", and still forwards each call to the table it replaced, so
// drawing keeps working. Only one recorder may live at a time.
class GLCallRecorder {
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    const std::vector<std::string>& calls() const { return _calls; }
    void clear() { _calls.clear(); }
    // The calls whose name is the given one ("BindBuffer").
    std::vector<std::string> callsNamed(const std::string& name) const;
    size_t countNamed(const std::string& name) const { return callsNamed(name).size(); }

    // The text a call is recorded as: integers in decimal, floats with %g, byte
    // offsets passed as `const void*` as their value, C strings quoted, other pointers "*".
    template <typename... Args>
    static std::string format(const char* name, Args... args) {
        return name + formatArguments(args...);
    }
    // "(a, b)" for the given arguments.
    template <typename... Args>
    static std::string formatArguments(Args... args) {
        std::string text = "(";
        bool first = true;
        ((text += (first ? "" : ", "), text += formatArgument(args), first = false), ...);
        return text + ")";
    }

    // Called by the generated thunks.
    static GLCallRecorder* current() { return _current; }
    const GLDispatch& forwarded() const { return _forwarded; }
    void add(std::string call) { _calls.push_back(std::move(call)); }

private:
    template <typename T>
    static std::string formatArgument(T value) {
        if constexpr (std::is_integral_v<T>) {
            return std::to_string(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            char text[32];
            snprintf(text, sizeof(text), "%g", static_cast<double>(value));
            return text;
        } else if constexpr (std::is_same_v<T, const void*> || std::is_same_v<T, void*>) {
            return std::to_string(reinterpret_cast<uintptr_t>(value));
        } else if constexpr (std::is_same_v<T, const char*>) {
            return value ? "\"" + std::string(value) + "\"" : "null";
        } else {
            return "*";
        }
    }

    static GLCallRecorder* _current;
    GLDispatch _forwarded;
    std::vector<std::string> _calls;
};

}  // namespace renderer
}  // namespace kite
