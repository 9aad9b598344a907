/*
 * Plays the store's side of a purchase inside the program. addPayment records a transaction and
 * opens a sheet; the button pressed leads through answerSheet, which adds a bought item to the
 * signed receipt, to update, which saves the transaction and tells the observers. Until
 * finishTransaction removes it, a transaction is also handed to observers added later. The list is
 * read from disk on first use, and the mutex is released before observers or product answers are
 * called.
 */
#include "host/store/PaymentQueue.h"

#include <fcntl.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "host/app/SystemLog.h"
#include "host/device/Uuid.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "host/urlsession/UrlSessionConfiguration.h"

namespace kite {
namespace host {

namespace {

// Without a main scheduler the block runs at once on the calling thread, so callers leave their
// locked scope first.
void onMain(std::function<void()> block) {
    std::shared_ptr<Scheduler> scheduler = UrlSessionConfiguration::getMainScheduler();
    if (scheduler) {
        scheduler->performInMainThread(std::move(block));
    } else {
        block();
    }
}

// A missing file reads as empty text, which appendToReceipt then treats as a receipt with no
// entries.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Written beside, synced, then renamed over: a crash leaves the old file or the new one.
bool writeDurably(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // One write must take the whole text; a short count is treated as a failure and the old file
    // stays.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    // The rename is a change to the folder, so the folder is synced too for the new name to
    // survive a crash. This step does not affect the answer.
    const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return written;
}

std::string hmacHex(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High half first: 0xA7 becomes "a7", and the 32 bytes of SHA-256 become 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string stringOf(const rapidjson::Value& object, const char* key) {
    // FindMember is used because operator[] asserts on a missing key; an absent or non-string
    // member gives empty text.
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

std::string nowText() {
    char text[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

}  // namespace

PaymentQueue& PaymentQueue::getDefault() {
    static PaymentQueue queue;
    return queue;
}

void PaymentQueue::setProducts(std::vector<StoreProduct> products) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _products = std::move(products);
}

void PaymentQueue::setReceiptKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _receiptKey = key;
}

void PaymentQueue::setFolder(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _folder = folder;
    // Nothing is read here; the next load clears the old folder's transactions and reads the new
    // ones.
    _loaded = false;
}

std::string PaymentQueue::pathOf(const char* name) const {
    const std::string folder = _folder.empty() ? FileUtils::getInstance()->getWritablePath() : _folder;
    return (std::filesystem::path(folder) / name).string();
}

std::string PaymentQueue::getReceiptPath() const { return pathOf(kReceiptFile); }

void PaymentQueue::reset() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Forgets only what is in memory: the files, folder, products and receipt key stay, so the
    // next use reads the saved transactions again.
    _loaded = false;
    _transactions.clear();
    _observers.clear();
    _sheets.clear();
}

void PaymentQueue::requestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) {
    std::vector<StoreProduct> known;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        for (const StoreProduct& product : _products) {
            // The result follows the order of _products, leaves out unknown identifiers, and holds
            // a product twice when its identifier was asked for twice.
            for (const std::string& identifier : identifiers) {
                if (product.productIdentifier == identifier) known.push_back(product);
            }
        }
    }
    if (!_answers.start([known, answer] { answer(known, false); })) answer({}, true);
}

void PaymentQueue::load() {
    if (_loaded) return;
    // Set before reading, so a missing or damaged file counts as an empty list and is not looked
    // at again until setFolder or reset. The caller holds the mutex.
    _loaded = true;
    _transactions.clear();
    const std::string path = pathOf(kTransactionsFile);
    if (!std::filesystem::exists(path)) return;
    rapidjson::Document document;
    document.Parse(readFile(path).c_str());
    if (document.HasParseError() || !document.IsArray()) {
        // Never half read: the file is kept aside for inspection and the queue starts empty.
        const std::string aside = path + ".damaged";
        std::rename(path.c_str(), aside.c_str());
        systemLog("PaymentQueue: the transactions file is damaged; set aside as %s", aside.c_str());
        return;
    }
    for (const rapidjson::Value& entry : document.GetArray()) {
        // A stray non-object entry is passed over and the rest kept; missing text members become
        // empty and a missing state becomes 0.
        if (!entry.IsObject()) continue;
        PaymentTransaction transaction;
        transaction.transactionIdentifier = stringOf(entry, "transactionId");
        transaction.productIdentifier = stringOf(entry, "productId");
        transaction.applicationUsername = stringOf(entry, "applicationUsername");
        transaction.purchaseDate = stringOf(entry, "purchaseDate");
        transaction.transactionState = entry.HasMember("state") && entry["state"].IsInt() ? entry["state"].GetInt() : 0;
        _transactions.push_back(transaction);
    }
}

bool PaymentQueue::save() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // Writes the whole list under the member names load reads, so a new field needs both places.
    // errorCode is not among them and does not survive a reload.
    for (const PaymentTransaction& transaction : _transactions) {
        writer.StartObject();
        writer.Key("transactionId");
        writer.String(transaction.transactionIdentifier.c_str());
        writer.Key("productId");
        writer.String(transaction.productIdentifier.c_str());
        writer.Key("applicationUsername");
        writer.String(transaction.applicationUsername.c_str());
        writer.Key("purchaseDate");
        writer.String(transaction.purchaseDate.c_str());
        writer.Key("state");
        writer.Int(transaction.transactionState);
        writer.EndObject();
    }
    writer.EndArray();
    if (writeDurably(pathOf(kTransactionsFile), buffer.GetString())) return true;
    systemLog("PaymentQueue: could not write the transactions file");
    return false;
}

void PaymentQueue::addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) {
    std::vector<PaymentTransaction> unfinished;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        load();
        _observers.push_back(observer);
        // Joining and copying share one lock, so a transaction cannot slip between them: earlier
        // ones are in the copy, later ones come through deliver. One that update has stored but
        // not yet delivered can arrive twice.
        unfinished = _transactions;
    }
    if (unfinished.empty()) return;
    std::weak_ptr<PaymentTransactionObserver> weak = observer;
    onMain([weak, unfinished] {
        if (auto alive = weak.lock()) alive->paymentQueueUpdatedTransactions(unfinished);
    });
}

void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (auto it = _observers.begin(); it != _observers.end();) {
        auto alive = it->lock();
        // Expired observers are swept out along the way; erase returns the next valid iterator, so
        // only the other branch steps.
        it = alive == nullptr || alive.get() == observer ? _observers.erase(it) : it + 1;
    }
}

void PaymentQueue::addPayment(const std::string& productIdentifier, const std::string& applicationUsername) {
    PaymentTransaction transaction;
    transaction.transactionIdentifier = Uuid::make();
    transaction.productIdentifier = productIdentifier;
    transaction.applicationUsername = applicationUsername;
    transaction.purchaseDate = nowText();
    update(transaction);
    // The sheet carries a copy with the same identifier, so the answer replaces the entry just
    // stored instead of adding a second.
    onMain([this, transaction] { showSheet(transaction); });
}

void PaymentQueue::showSheet(const PaymentTransaction& transaction) {
    std::string title;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        for (const StoreProduct& product : _products) {
            if (product.productIdentifier == transaction.productIdentifier) {
                title = product.localizedTitle + " " + product.price;
            }
        }
    }
    auto sheet = std::make_shared<Window>(Rect{{0, 0}, {375, 667}});
    sheet->setWindowLevel(Window::kLevelAlert);
    auto label = std::make_shared<Label>(Rect{{20, 420}, {335, 40}});
    label->setText(title);
    sheet->addSubview(label);
    const std::pair<const char*, bool> choices[] = {{"Buy", true}, {"Cancel", false}};
    double x = 40;
    for (const auto& choice : choices) {
        auto button = std::make_shared<Button>(Rect{{x, 500}, {130, 44}});
        button->setTitle(choice.first);
        const bool buy = choice.second;
        // Each sheet answers for its own payment and closes itself, also when another
        // payment's sheet was shown after it.
        std::weak_ptr<Window> own = sheet;
        // The sheet owns the button and the button its handler, so a shared pointer captured here
        // would keep the sheet alive through itself.
        button->addTarget(Control::Event::TouchUpInside,
                          [this, own, transaction, buy](Control&) { answerSheet(own.lock(), transaction, buy); });
        sheet->addSubview(button);
        x += 165;
    }
    sheet->makeKeyAndVisible();
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // This reference keeps the sheet alive after the method returns, so own.lock() can find it.
    _sheets.push_back(sheet);
}

void PaymentQueue::answerSheet(const std::shared_ptr<Window>& sheet, const PaymentTransaction& transaction, bool buy) {
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        // The pointer the handler got from own.lock() lasts for the whole call, so dropping the
        // queue's own does not destroy the button whose handler is still running.
        _sheets.erase(std::remove(_sheets.begin(), _sheets.end(), sheet), _sheets.end());
    }
    if (sheet) sheet->setHidden(true);
    PaymentTransaction answered = transaction;
    answered.transactionState = buy ? PaymentTransaction::kPurchased : PaymentTransaction::kFailed;
    answered.errorCode = buy ? 0 : PaymentTransaction::kPaymentCancelled;
    // Comes before update, so the purchase is announced after the receipt step.
    if (buy) appendToReceipt(answered);
    update(answered);
}

// The transaction is on disk before anyone hears of it.
void PaymentQueue::update(const PaymentTransaction& transaction) {
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        // Without this, a first save in a new run would replace the earlier transactions with just
        // this one.
        load();
        bool found = false;
        for (PaymentTransaction& known : _transactions) {
            if (known.transactionIdentifier == transaction.transactionIdentifier) {
                known = transaction;
                found = true;
            }
        }
        // A transaction finished while its sheet was open is no longer in the list, so its answer
        // adds it again.
        if (!found) _transactions.push_back(transaction);
        save();
    }
    deliver({transaction});
}

void PaymentQueue::deliver(std::vector<PaymentTransaction> transactions) {
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        // Copied so that observers are called without the lock; one removed after this point still
        // gets this delivery if it is alive.
        observers = _observers;
    }
    onMain([observers, transactions] {
        for (const auto& weak : observers) {
            if (auto observer = weak.lock()) observer->paymentQueueUpdatedTransactions(transactions);
        }
    });
}

void PaymentQueue::finishTransaction(const std::string& transactionIdentifier) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    load();
    for (auto it = _transactions.begin(); it != _transactions.end(); ++it) {
        if (it->transactionIdentifier == transactionIdentifier) {
            // erase makes the iterator invalid, hence the return. An unknown identifier writes
            // nothing, and the receipt keeps its entry in either case.
            _transactions.erase(it);
            save();
            return;
        }
    }
}

std::vector<PaymentTransaction> PaymentQueue::getTransactions() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    load();
    return _transactions;
}

void PaymentQueue::appendToReceipt(const PaymentTransaction& transaction) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    rapidjson::Document document;
    document.Parse(readFile(getReceiptPath()).c_str());
    rapidjson::Value list(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    if (!document.HasParseError() && document.IsObject() && document.HasMember("transactions") &&
        document["transactions"].IsArray()) {
        list.CopyFrom(document["transactions"], allocator);
    }
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("transactionId", rapidjson::Value(transaction.transactionIdentifier.c_str(), allocator), allocator);
    entry.AddMember("productId", rapidjson::Value(transaction.productIdentifier.c_str(), allocator), allocator);
    entry.AddMember("purchaseDate", rapidjson::Value(transaction.purchaseDate.c_str(), allocator), allocator);
    list.PushBack(entry, allocator);
    rapidjson::StringBuffer listText;
    rapidjson::Writer<rapidjson::StringBuffer> listWriter(listText);
    list.Accept(listWriter);
    const std::string transactions = listText.GetString();
    // Joined by hand so that the signature covers exactly the list text that stands in the file;
    // whoever checks it must hash those same characters, as other spacing or member order gives
    // another digest.
    const std::string receipt = "{\"transactions\":" + transactions + ",\"signature\":\"" +
                                hmacHex(_receiptKey, transactions) + "\"}";
    if (!writeDurably(getReceiptPath(), receipt)) systemLog("PaymentQueue: could not write the receipt");
}

}  // namespace host
}  // namespace kite
