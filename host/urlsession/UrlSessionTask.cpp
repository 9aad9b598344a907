/*
 * Guards the state changes of a task and passes the work to its session. A task leaves Suspended
 * once, through resume() or a cancel, and only the session marks it Completed. If the session is
 * gone, these calls return without changing the state.
 */
#include "host/urlsession/UrlSessionTask.h"

#include <utility>

#include "host/urlsession/UrlSession.h"

namespace kite {
namespace host {

UrlSessionTask::UrlSessionTask(const std::shared_ptr<UrlSession>& session, uint64_t identifier, Kind kind,
                               UrlRequest request, std::optional<ResumeData> resume)
    : _session(session), _identifier(identifier), _kind(kind), _request(std::move(request)), _resume(std::move(resume)) {}

void UrlSessionTask::resume() {
    if (_state != State::Suspended) return;
    auto session = _session.lock();
    if (!session) return;
    _state = State::Running;
    session->startTask(*this);
}

void UrlSessionTask::cancel() {
    if (_state == State::Canceling || _state == State::Completed) return;
    auto session = _session.lock();
    if (!session) return;
    // Read before the state is overwritten: it tells the session whether the engine knows the
    // task.
    bool started = _state == State::Running;
    _state = State::Canceling;
    session->cancelTask(*this, started, false);
}

void UrlSessionTask::cancelByProducingResumeData(ResumeDataHandler handler) {
    if (_kind != Kind::Download || _state == State::Canceling || _state == State::Completed) return;
    auto session = _session.lock();
    if (!session) return;
    bool started = _state == State::Running;
    _state = State::Canceling;
    // Stored before cancelTask(), since completion is what takes the handler and calls it.
    _resumeDataHandler = std::move(handler);
    session->cancelTask(*this, started, true);
}

}  // namespace host
}  // namespace kite
