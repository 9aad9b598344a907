#pragma once

#include <string>
#include <unordered_map>

#include "foundation/Ref.h"
#include "network/SocketIO.h"
#include "scripting/jswrapper/Value.h"

// Keeps the script callbacks of one SocketIO object and calls them when its endpoint
// fires an event. The connection's close and every error let the script object go.
class JSB_SocketIODelegate : public kite::Ref, public kite::network::SocketIO::SIODelegate {
public:
    JSB_SocketIODelegate();
    ~JSB_SocketIODelegate() override;

    void onConnect(kite::network::SIOClient* client) override;
    void onMessage(kite::network::SIOClient* client, const std::string& data) override;
    void onClose(kite::network::SIOClient* client) override;
    void onError(kite::network::SIOClient* client, const std::string& data) override;
    void fireEventToScript(kite::network::SIOClient* client, const std::string& eventName,
                           const std::string& data) override;

    // Replaces the callback of the event; the target keeps it alive.
    void addEvent(const std::string& eventName, const se::Value& callback, const se::Value& target);

    // The last reference goes through the autorelease pool: this may run inside a call of
    // the delegate's own.
    void releaseOnce();

private:
    static void unrootScriptObjectOf(kite::network::SIOClient* client);

    // Event name → {callback, target}.
    std::unordered_map<std::string, se::ValueArray> _eventRegistry;
};
