/*
 * Sends play-time reports from a repeating timer and acts on the answers. An accepted answer
 * settles two things: whether the limit dialog opens, and which unique id the next report carries.
 * The id lives in the user defaults, so it outlasts the process. A nonzero _reportTimer marks a
 * running timer, which makes repeated starts and stops harmless.
 */
#include "publisher-sdk/flow/QLAntiAddiction.h"

#include "host/app/HostApplication.h"
#include "host/device/UserDefaults.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLDialogAction.h"
#include "publisher-sdk/widget/QLDialogBox.h"

namespace kite {
namespace sdk {

namespace {
const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }
}  // namespace

QLAntiAddiction& QLAntiAddiction::shareIns() {
    // The instance lives as long as the process, so the timer and the network callbacks can hold a
    // bare this.
    static QLAntiAddiction instance;
    return instance;
}

void QLAntiAddiction::startReportTimer() {
    // A second timer would overwrite the id of the first, which could then no longer be cancelled.
    if (_reportTimer != 0) return;
    _reportTimer = host::HostTimers::getMain().schedule(
        0.0, [this] { uploadGameTimeAction(); }, kReportSeconds);
}

void QLAntiAddiction::stopReportTimer() {
    if (_reportTimer == 0) return;
    host::HostTimers::getMain().cancel(_reportTimer);
    _reportTimer = 0;
}

void QLAntiAddiction::uploadGameTimeAction() {
    const Value stored = host::UserDefaults::getStandard().getValue(kUniqueIdKey);
    std::optional<std::string> uniqueId;
    // Only a non-empty string counts as an id; otherwise, as on a first launch, the report goes
    // out without one.
    if (stored.getType() == Value::Type::STRING && !stored.toString().empty()) uniqueId = stored.toString();
    QLNetBusiness::gameTimeWithUniqueId(
        uniqueId, [this](const Value& answer) { answerArrived(answer); }, [](const host::UrlError*) {});
}

void QLAntiAddiction::answerArrived(const Value& answer) {
    // A refused answer leaves the stored id as it was, so the next report sends the same one
    // again.
    if (!QLAnswerReader::isAccepted(answer)) return;
    if (member(answer, "ctrlStatus").toInt() == 1) showMsg(member(answer, "msg").toString());
    const Value& uniqueId = member(answer, "uniqueId");
    auto& defaults = host::UserDefaults::getStandard();
    // An accepted answer without an id ends the old one: it is removed, and the next report
    // carries none.
    if (uniqueId.isNull()) {
        defaults.removeValue(kUniqueIdKey);
    } else {
        // Stored as text whatever type the server sent, because uploadGameTimeAction accepts only
        // strings; a number 42 is kept as "42".
        defaults.setValue(kUniqueIdKey, Value(uniqueId.toString()));
    }
}

void QLAntiAddiction::showMsg(const std::string& message) {
    auto dialog = QLDialogBox::initWithTitle(QLLanguage::text("温馨提示"), message, 1, nullptr);
    // Through the application's terminate path, so the life-cycle end reaches the game and
    // what it keeps on disk is written before the process ends with status 0.
    auto confirm = QLDialogAction::initWithTitle(QLLanguage::text("确认"), [](QLDialogBox&) {
        host::HostApplication::getShared().terminate();
    });
    dialog->addAction({confirm});
    dialog->show();
}

}  // namespace sdk
}  // namespace kite
