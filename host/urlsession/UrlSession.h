#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/urlsession/TransferEventReceiver.h"
#include "host/urlsession/UrlRequest.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "host/urlsession/UrlSessionDelegate.h"
#include "host/urlsession/UrlSessionTask.h"

namespace kite {
namespace host {

class SessionInbox;
class TransferEngine;

// A set of HTTP(S) tasks that share a configuration and one delegate. Tasks run on the
// shared transfer thread; everything they report reaches the delegate on the main thread
// through the configuration's scheduler. The session keeps its delegate until it is
// invalidated and its last task has completed. A session destroyed without being
// invalidated cancels its tasks and reports nothing more. Main thread only.
class UrlSession : public TransferEventReceiver, public std::enable_shared_from_this<UrlSession> {
public:
    static std::shared_ptr<UrlSession> create(const UrlSessionConfiguration& configuration,
                                              std::shared_ptr<UrlSessionDelegate> delegate);
    ~UrlSession() override;
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

    // Tasks are made suspended; null once the session is invalidated.
    std::shared_ptr<UrlSessionTask> dataTask(const UrlRequest& request);
    std::shared_ptr<UrlSessionTask> downloadTask(const UrlRequest& request);
    // Null too when the bytes are not resume data this session can use.
    std::shared_ptr<UrlSessionTask> downloadTaskWithResumeData(const std::vector<uint8_t>& resumeData);

    // Cancels every task; no task can be made afterwards.
    void invalidateAndCancel();
    bool isInvalidated() const { return _invalidated; }

    const UrlSessionConfiguration& getConfiguration() const { return _configuration; }
    // Sessions that exist now: an owner that went away must not leave its session behind.
    static int getLiveSessionCount();
    // The tasks that have not completed yet, oldest first.
    std::vector<std::shared_ptr<UrlSessionTask>> getAllTasks() const;

private:
    friend class UrlSessionTask;

    UrlSession(const UrlSessionConfiguration& configuration, std::shared_ptr<UrlSessionDelegate> delegate);

    std::shared_ptr<UrlSessionTask> makeTask(UrlSessionTask::Kind kind, UrlRequest request,
                                             std::optional<ResumeData> resume);
    void startTask(UrlSessionTask& task);
    void cancelTask(UrlSessionTask& task, bool started, bool produceResumeData);

    void receive(TransferEvent& event) override;
    void deliver(const std::shared_ptr<UrlSessionTask>& task, TransferEvent& event, UrlSessionDelegate* delegate);
    void complete(const std::shared_ptr<UrlSessionTask>& task, TransferEvent& event, UrlSessionDelegate* delegate);
    // Reachability is asked here, on the main thread, where its test override is set.
    void settleOfflineError(UrlSessionTask& task);
    void finishInvalidationWhenIdle();

    UrlSessionConfiguration _configuration;
    std::shared_ptr<UrlSessionDelegate> _delegate;
    std::shared_ptr<TransferEngine> _engine;
    std::shared_ptr<SessionInbox> _inbox;
    std::map<uint64_t, std::shared_ptr<UrlSessionTask>> _tasks;
    bool _invalidated = false;

    static std::atomic<int> _liveSessionCount;
};

}  // namespace host
}  // namespace kite
