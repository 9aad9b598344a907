/*
 * Follows payments from addPayment through the sheet's Buy button to the stored transactions and
 * the signed receipt. The queue is a process-wide singleton, so the fixture gives it a fresh
 * folder and afterwards puts back the products and the receipt key. Tests answer a sheet as a user
 * would, by finding its button in the visible windows and tapping it, and then compare the queue's
 * state or the files it wrote.
 */
#include <gtest/gtest.h>

#include <openssl/hmac.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "host/app/GameFolderSettings.h"
#include "host/store/PaymentQueue.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Computes HMAC-SHA256 apart from the queue's own code, so the signature is checked against a
// second calculation. The 32 digest bytes become 64 lowercase hex digits.
std::string hmacHex(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    std::string hex;
    // Room for two digits and the terminating zero that snprintf writes. The padding matters: byte
    // 10 must become "0a", not "a".
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

class PaymentQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary ? temporary : "/tmp") + "/kite-store-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer and
        // not a literal.
        folder = mkdtemp(pattern.data());
        // reset drops what an earlier test left in memory before the queue is given the new
        // folder.
        queue().reset();
        queue().setFolder(folder);
    }
    void TearDown() override {
        queue().reset();
        queue().setFolder("");
        queue().setProducts({});
        queue().setReceiptKey(PaymentQueue::kDefaultReceiptKey);
        std::filesystem::remove_all(folder);
    }
    static PaymentQueue& queue() { return PaymentQueue::getDefault(); }
    std::string folder;
};

TEST_F(PaymentQueueTest, ADamagedTransactionsFileIsSetAsideNeverHalfRead) {
    const std::string path = folder + "/" + PaymentQueue::kTransactionsFile;
    // The first entry is complete and the second is cut off. The list must still come back empty,
    // without t1.
    std::ofstream(path) << R"([{"transactionId":"t1","productId":"gems","state":1},{"transactionId":)";
    ::testing::internal::CaptureStderr();
    // The file was written after SetUp had set the folder, so it is read on this first access, and
    // the capture has to surround this call to see the log.
    EXPECT_TRUE(queue().getTransactions().empty());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("damaged"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PaymentQueueTest, TheGameFolderNamesTheProductsAndTheReceiptKeySignsThePurchases) {
    std::ofstream(folder + "/host.json")
        << R"({"store":{"products":[{"id":"gems","title":"60 gems","price":"6"}],"receiptKey":"k3y-of-the-test"}})";
    // The product and the key reach the queue only by way of host.json here; the test sets neither
    // directly.
    GameFolderSettings::apply(folder);
    queue().addPayment("gems", "SDK-1");
    // No sheet is answered here; the pending transaction is on disk before it is delivered.
    ASSERT_EQ(queue().getTransactions().size(), 1u);
    // With the memory dropped, the transaction and its SDK-1 name can only come back from the
    // file.
    queue().reset();
    ASSERT_EQ(queue().getTransactions().size(), 1u);
    EXPECT_EQ(queue().getTransactions()[0].applicationUsername, "SDK-1");

    queue().addPayment("gems", "SDK-2");
    auto buy = ViewSelector::parse("UIButton[title=\"Buy\"]");
    View* button = buy->findIn(Window::getVisibleWindows());
    ASSERT_NE(button, nullptr);
    UiDriver::tap(*button);
    rapidjson::Document receipt;
    receipt.Parse(readFile(queue().getReceiptPath()).c_str());
    ASSERT_TRUE(receipt.IsObject());
    rapidjson::StringBuffer listed;
    rapidjson::Writer<rapidjson::StringBuffer> writer(listed);
    // The signature covers the transactions array as compact JSON. rapidjson keeps the member
    // order when parsing and its Writer adds no spaces, so writing the array out again yields the
    // text that was signed.
    receipt["transactions"].Accept(writer);
    EXPECT_EQ(receipt["transactions"].Size(), 1u);
    EXPECT_EQ(receipt["signature"].GetString(), hmacHex("k3y-of-the-test", listed.GetString()));
}

// Two payments on their way at once: each shows its own sheet, and answering one neither
// closes nor answers the other.
TEST_F(PaymentQueueTest, EachPaymentHasItsOwnSheetAndAnsweringOneKeepsTheOther) {
    queue().setProducts({{"gems", "60 gems", "6"}});
    queue().addPayment("gems", "SDK-1");
    queue().addPayment("gems", "SDK-2");
    auto buy = ViewSelector::parse("UIButton[title=\"Buy\"]");
    // Finds a payment's state by the order name it was added with; -1 means that no transaction
    // carries that name.
    auto stateOf = [](const std::string& order) {
        for (const PaymentTransaction& transaction : queue().getTransactions()) {
            if (transaction.applicationUsername == order) return transaction.transactionState;
        }
        return -1;
    };
    for (const char* order : {"SDK-1", "SDK-2"}) {
        // The same selector finds a different button on each pass. Tapping the first closes only
        // the SDK-1 sheet, so the next search reaches the one for SDK-2, and after both no Buy
        // button is left.
        View* button = buy->findIn(Window::getVisibleWindows());
        ASSERT_NE(button, nullptr) << order;
        UiDriver::tap(*button);
        EXPECT_EQ(stateOf(order), PaymentTransaction::kPurchased) << order;
    }
    EXPECT_EQ(buy->findIn(Window::getVisibleWindows()), nullptr);
}

}  // namespace
}  // namespace host
}  // namespace kite
