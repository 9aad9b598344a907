#pragma once

#include <cstdint>

#include "bindings/core/WrapperSite.h"
#include "scripting/jswrapper/State.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace network {
class WebSocket;
}

namespace bindings {

inline constexpr SourceFile kWebSocketSource = sourceFile("kite/scripting/js-bindings/manual/jsb_websocket.cpp");

// The parts of the script class `WebSocket` that are not one native call.

// (url), (url, protocols) or (url, protocols, CA file path).
bool constructWebSocket(se::State& state, const WrapperSite& site);
// A string goes as text, an ArrayBuffer or typed array as its bytes, any other object as
// an empty binary message; other values send nothing.
void sendFromScript(network::WebSocket* ws, const se::Value& message);
// (), (code), (reason) or (code, reason); more arguments close nothing.
void closeFromScript(network::WebSocket* ws, se::State& state);
int32_t readyStateForScript(network::WebSocket* ws);
double bufferedAmountForScript(network::WebSocket* ws);
std::string extensionsForScript(network::WebSocket* ws);

}  // namespace bindings
}  // namespace kite
