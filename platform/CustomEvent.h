#pragma once

#include <cstdint>
#include <string>

namespace kite {

// A named native event. The argument slots are free for the sender; pause and resume
// set only the name.
class CustomEvent {
public:
    CustomEvent() = default;
    explicit CustomEvent(std::string eventName) : name(std::move(eventName)) {}
    virtual ~CustomEvent() = default;

    std::string name;
    union Argument {
        void* ptrVal;
        int64_t longVal;
        int32_t intVal;
        int16_t shortVal;
        int8_t charVal;
        bool boolVal;
        float floatVal;
        double doubleVal;
    };
    Argument args[10]{};
};

}  // namespace kite
