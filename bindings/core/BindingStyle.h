#pragma once

namespace kite {
namespace bindings {

// How one family of bindings words its failures. Every family shares the frame (the
// "jsb: ERROR" header, the count line, the "Failed to invoke" line); what differs is
// kept here so one mechanism serves them all.
struct BindingStyle {
    // printf format of the count line after "[ERROR] (path, line): ", with the count
    // received and the count expected.
    const char* countFormat;
    // The same for overloads, with the count received only.
    const char* overloadCountFormat;
    // Set: a wrong count is a precondition failure with this text instead of a count line.
    const char* countPreconditionText;
    // Messages start with the wrapper's name ("js_gfx_Program_link : Invalid Native Object").
    bool namedMessages;
    // Methods refuse a `this` that carries no native object of their class.
    bool checksNativeThis;
};

// The generated bindings of the engine namespaces and the Spine data classes.
inline constexpr BindingStyle kStandardStyle{"wrong number of arguments: %d, was expecting %d",
                                             "wrong number of arguments: %d", nullptr, true, true};
// Functions of the `gl` object: bare messages, no native `this`.
inline constexpr BindingStyle kGLStyle{"wrong number of arguments: %d, was expecting %d",
                                       "wrong number of arguments: %d", "Invalid number of arguments", false,
                                       false};
// The Socket.IO client's wording of a wrong count.
inline constexpr BindingStyle kSocketIOStyle{"Wrong number of arguments: %d, expected: %d",
                                             "Wrong number of arguments: %d", nullptr, true, true};

// How a property's two wrappers are named and word a new value that does not convert.
struct AccessorWording {
    const char* getterPrefix;  // before the property's name in the getter's wrapper name
    const char* setterPrefix;
    const char* badValueText;  // the setter's message when the new value does not convert
};

// The frame's own accessors: "js_gfx_VertexBuffer_prop_getUsage".
inline constexpr AccessorWording kFrameAccessors{"prop_get", "prop_set", "Error processing arguments"};
// Accessors of generated field properties: "js_audioengine_AudioProfile_set_maxInstances".
inline constexpr AccessorWording kFieldAccessors{"get_", "set_", "Error processing new value"};
// Accessors named as the browser objects' operations: "XMLHttpRequest_getResponse",
// "WebSocket_getReadyState".
inline constexpr AccessorWording kOperationAccessors{"get", "set", "Error processing arguments"};
// Hand-written accessors named "get_"/"set_" that word a refused value as arguments.
inline constexpr AccessorWording kHandWrittenAccessors{"get_", "set_", "Error processing arguments"};

}  // namespace bindings
}  // namespace kite
