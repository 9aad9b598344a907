/*
 * Creates session tasks, hands started ones to the shared transfer engine and turns the events
 * that come back into delegate calls. Events arrive through the inbox at receive(), which finds
 * the task by its identifier in _tasks and updates the task's figures before telling the delegate.
 * A task stays in _tasks from makeTask() until its Complete event, and this map also decides when
 * an invalidated session may release its delegate.
 */
#include "host/urlsession/UrlSession.h"

#include <cstdio>
#include <utility>

#include "foundation/Log.h"
#include "host/urlsession/CurlTransfer.h"
#include "host/urlsession/OfflineErrorRule.h"
#include "host/urlsession/SessionInbox.h"
#include "host/urlsession/TransferEngine.h"

namespace kite {
namespace host {

std::atomic<int> UrlSession::_liveSessionCount{0};

int UrlSession::getLiveSessionCount() { return _liveSessionCount.load(); }

std::shared_ptr<UrlSession> UrlSession::create(const UrlSessionConfiguration& configuration,
                                               std::shared_ptr<UrlSessionDelegate> delegate) {
    std::shared_ptr<UrlSession> session(new UrlSession(configuration, std::move(delegate)));
    // A weak pointer to the session exists only once a shared_ptr owns it, so the receiver is set
    // here and not in the constructor. Being weak, it does not keep the session alive.
    session->_inbox->setReceiver(std::weak_ptr<TransferEventReceiver>(session));
    return session;
}

UrlSession::UrlSession(const UrlSessionConfiguration& configuration, std::shared_ptr<UrlSessionDelegate> delegate)
    : _configuration(configuration), _delegate(std::move(delegate)), _engine(TransferEngine::shared()) {
    if (!_configuration.delegateScheduler) _configuration.delegateScheduler = UrlSessionConfiguration::getMainScheduler();
    if (_configuration.downloadDirectory.empty()) {
        _configuration.downloadDirectory = UrlSessionConfiguration::defaultConfiguration().downloadDirectory;
    }
    if (!_configuration.delegateScheduler) kite::log("URL session: no main scheduler is set; its tasks report nothing");
    _inbox = std::make_shared<SessionInbox>(_configuration.delegateScheduler);
    ++_liveSessionCount;
}

UrlSession::~UrlSession() {
    --_liveSessionCount;
    for (auto& entry : _tasks) {
        // A suspended task was never given to the engine, so there is nothing to cancel there.
        if (entry.second->getState() != UrlSessionTask::State::Suspended) _engine->cancel(entry.first, false);
    }
}

std::shared_ptr<UrlSessionTask> UrlSession::dataTask(const UrlRequest& request) {
    return makeTask(UrlSessionTask::Kind::Data, request, std::nullopt);
}

std::shared_ptr<UrlSessionTask> UrlSession::downloadTask(const UrlRequest& request) {
    return makeTask(UrlSessionTask::Kind::Download, request, std::nullopt);
}

std::shared_ptr<UrlSessionTask> UrlSession::downloadTaskWithResumeData(const std::vector<uint8_t>& resumeData) {
    ResumeData resume;
    if (!ResumeData::decode(resumeData, &resume)) return nullptr;
    // The request is copied out first because resume itself is moved into the same call.
    UrlRequest request = resume.request;
    return makeTask(UrlSessionTask::Kind::Download, std::move(request), std::move(resume));
}

std::shared_ptr<UrlSessionTask> UrlSession::makeTask(UrlSessionTask::Kind kind, UrlRequest request,
                                                     std::optional<ResumeData> resume) {
    // Every kind of task is made here, so this one check keeps new tasks out of an invalidated
    // session.
    if (_invalidated) return nullptr;
    uint64_t identifier = TransferEngine::nextTransferId();
    std::shared_ptr<UrlSessionTask> task(
        new UrlSessionTask(shared_from_this(), identifier, kind, std::move(request), std::move(resume)));
    // The session owns the task strongly while the task points back weakly, so the two form no
    // ownership cycle.
    _tasks.emplace(identifier, task);
    return task;
}

void UrlSession::startTask(UrlSessionTask& task) {
    CurlTransfer::Setup setup;
    setup.id = task.getTaskIdentifier();
    setup.isDownload = task.getKind() == UrlSessionTask::Kind::Download;
    setup.request = task.getOriginalRequest();
    setup.defaultTimeout = _configuration.timeoutIntervalForRequest;
    setup.downloadDirectory = _configuration.downloadDirectory;
    setup.resume = task._resume;
    setup.inbox = _inbox;
    _engine->start(std::make_unique<CurlTransfer>(std::move(setup)));
}

void UrlSession::cancelTask(UrlSessionTask& task, bool started, bool produceResumeData) {
    if (started) {
        _engine->cancel(task.getTaskIdentifier(), produceResumeData);
        return;
    }
    // Never started: the transfer thread knows nothing of it; the session completes it itself.
    TransferEvent event;
    event.type = TransferEvent::Type::Complete;
    event.taskId = task.getTaskIdentifier();
    event.error = UrlError(UrlErrorCode::Cancelled);
    // A resumed download cancelled before it started has made no progress, so the resume data it
    // was made from is handed back, encoded again.
    if (produceResumeData && task._resume) event.error->setResumeData(task._resume->encode());
    _inbox->push(std::move(event));
}

void UrlSession::invalidateAndCancel() {
    if (_invalidated) return;
    // Set before the cancels, so that code they lead to cannot add tasks to a session that is
    // shutting down.
    _invalidated = true;
    // getAllTasks() returns a copy, so the loop stays valid even if _tasks changes while tasks are
    // being cancelled.
    for (const auto& task : getAllTasks()) task->cancel();
    // With no tasks left there would be no Complete event to bring control to
    // finishInvalidationWhenIdle(); this marker makes receive() run at least once more. Its taskId
    // stays 0.
    TransferEvent marker;
    marker.type = TransferEvent::Type::Invalidated;
    _inbox->push(std::move(marker));
}

std::vector<std::shared_ptr<UrlSessionTask>> UrlSession::getAllTasks() const {
    std::vector<std::shared_ptr<UrlSessionTask>> tasks;
    for (const auto& entry : _tasks) tasks.push_back(entry.second);
    return tasks;
}

void UrlSession::receive(TransferEvent& event) {
    // Reports may drop the last outside reference to the session or its delegate.
    auto keepSession = shared_from_this();
    auto delegate = _delegate;
    auto found = _tasks.find(event.taskId);
    if (found != _tasks.end()) {
        auto task = found->second;
        deliver(task, event, delegate.get());
    } else if (event.type == TransferEvent::Type::FinishedDownloading) {
        // The task has already left _tasks, so no delegate will be offered this file and it is
        // deleted here.
        std::remove(event.location.c_str());
    }
    // Checked after every event, since either the marker or the last task's completion may be what
    // leaves the invalidated session idle.
    finishInvalidationWhenIdle();
}

void UrlSession::deliver(const std::shared_ptr<UrlSessionTask>& task, TransferEvent& event,
                         UrlSessionDelegate* delegate) {
    switch (event.type) {
        case TransferEvent::Type::Response:
            task->_response = event.response;
            task->_bytesExpected = event.response.expectedContentLength;
            if (delegate) delegate->didReceiveResponse(*this, task, *task->_response);
            break;
        case TransferEvent::Type::Data:
            // Counted before the delegate call, because the delegate may take the bytes and leave
            // the vector empty.
            task->_bytesReceived += static_cast<int64_t>(event.bytes.size());
            if (delegate) delegate->didReceiveData(*this, task, event.bytes);
            break;
        case TransferEvent::Type::Written:
            // Assigned, not added: the total already includes bytes kept from an earlier attempt.
            // With 1000 kept and 200 just written, the event carries 1200.
            task->_bytesReceived = event.totalBytesWritten;
            task->_bytesExpected = event.totalBytesExpected;
            if (delegate) {
                delegate->didWriteData(*this, task, event.bytesWritten, event.totalBytesWritten,
                                       event.totalBytesExpected);
            }
            break;
        case TransferEvent::Type::FinishedDownloading:
            if (delegate) delegate->didFinishDownloadingTo(*this, task, event.location);
            // The result is ignored because the delegate may already have moved the file away.
            std::remove(event.location.c_str());
            break;
        case TransferEvent::Type::Complete:
            complete(task, event, delegate);
            break;
        case TransferEvent::Type::Invalidated:
            break;
    }
}

void UrlSession::complete(const std::shared_ptr<UrlSessionTask>& task, TransferEvent& event,
                          UrlSessionDelegate* delegate) {
    // State, error and map are settled before any callback runs. Code called from the handler or
    // the delegate therefore sees a completed task that getAllTasks() no longer lists, and a
    // cancel() from there does nothing.
    task->_state = UrlSessionTask::State::Completed;
    task->_error = std::move(event.error);
    if (task->_error) settleOfflineError(*task);
    _tasks.erase(task->getTaskIdentifier());
    if (auto handler = std::move(task->_resumeDataHandler)) {
        // A moved-from std::function may still hold a target, so it is cleared explicitly to
        // release what the handler captured.
        task->_resumeDataHandler = nullptr;
        // The handler runs even when the transfer finished or failed on its own before the cancel
        // took hold; without an error it gets empty data.
        handler(task->_error ? task->_error->getResumeData() : std::vector<uint8_t>());
    }
    if (delegate) delegate->didCompleteWithError(*this, task, task->getError());
}

void UrlSession::settleOfflineError(UrlSessionTask& task) {
    UrlErrorCode code = task._error->getCode();
    // Only these two codes can be symptoms of being offline, so reachability is not queried for
    // other failures.
    if (code != UrlErrorCode::CannotFindHost && code != UrlErrorCode::CannotConnectToHost) return;
    UrlErrorCode settled =
        OfflineErrorRule::adjust(code, task.getOriginalRequest().url, OfflineErrorRule::isNetworkReachable());
    // Built anew from the settled code, so that the description matches it.
    if (settled != code) task._error = UrlError(settled);
}

void UrlSession::finishInvalidationWhenIdle() {
    if (!_invalidated || !_tasks.empty() || !_delegate) return;
    // _delegate is emptied before the call and doubles as the mark that the notice was given: a
    // later or nested pass returns above, and didBecomeInvalid is sent once. The local copy keeps
    // the delegate alive during the call.
    auto delegate = std::move(_delegate);
    _delegate = nullptr;
    delegate->didBecomeInvalid(*this);
}

}  // namespace host
}  // namespace kite
