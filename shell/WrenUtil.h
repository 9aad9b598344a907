#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/runtime/RuntimeObject.h"
#include "publisher-sdk/facade/QuillaneDelegate.h"

// Connects the game's scripts to the publisher SDK: script reaches the class methods
// through the reflection bridge with texts; the shared instance is the SDK's delegate and
// hands login and logout results to the script functions named at login.
class WrenUtil : public kite::host::RuntimeObject, public kite::sdk::QuillaneDelegate {
public:
    static constexpr const char* kClassName = "WrenUtil";
    static constexpr int64_t kAdGameId = 36;

    static void registerClass();
    static std::shared_ptr<WrenUtil> getInstance();
    // Tests start a fresh process: the next getInstance makes a new instance.
    static void destroyInstance();

    static void init(const std::string& json);
    static void login(const std::string& loginCallback, const std::string& logoutCallback);
    static void loginOut();
    static void setCheckServer(bool check);
    static bool isInited();
    static std::string getChannelId();
    static void uploadGameRoleInfo(const std::string& json);
    static void pay(const std::string& json, const std::string& payCallback);
    static void payWithOrderInfo(const std::string& json);
    static void showUserCenter();
    static void showShopScore();

    void QuillaneLoginWithResult(const kite::ValueMap& result, const std::string& appId) override;
    void QuillaneLoginOutWithResult(bool success) override;
    bool getServiceStatus() override { return bCheckServer; }

    WrenUtil() : RuntimeObject(kClassName) {}

    bool bInited = false;
    bool bCheckServer = false;
    // Empty: no script function waits for that answer.
    std::string sLoginCb;
    std::string sLoginOutCb;
    // Kept for the game; nothing answers it.
    std::string sPayCb;

private:
    static std::shared_ptr<WrenUtil> existingInstance();
};
