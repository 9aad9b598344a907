/*
 * Runs transfers on one URL session and tracks them in _taskDict by session identifier, from admit
 * until they complete or cancelAllTasks forgets them. Tasks beyond the running limit stay
 * suspended in _taskQueue, and each completion lets startWaitingTasks fill the free places. A data
 * task gets its final report from didCompleteWithError. A file task gets it from
 * didFinishDownloadingTo once the file has been handled, or from didCompleteWithError if the
 * transfer failed or the server refused it. A null _outer means the owner is gone and reports must
 * stop.
 */
#include "network/DownloaderAppleImpl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/files/FileReader.h"
#include "foundation/files/FileWriter.h"
#include "host/urlsession/ResumeData.h"
#include "network/DetachedCall.h"
#include "network/DownloadStoragePath.h"
#include "network/Downloader.h"
#include "network/DownloaderApple.h"

namespace kite {
namespace network {

namespace {

constexpr const char* kAbortMessage = "downloadFile:fail abort";

// The resume data of an earlier attempt; a download that never ran has none, and that is
// the ordinary start, not a failure to tell of.
std::vector<uint8_t> readResumeData(const std::string& path) {
    std::error_code missing;
    // exists() returns false both for a missing file and for a failed lookup, but sets the error
    // code only for the latter. A failed lookup goes on to the read, which logs the reason.
    if (!std::filesystem::exists(path, missing) && !missing) return {};
    std::string contents;
    std::string error;
    if (!FileReader::read(path, contents, error)) {
        log("Downloader: %s", error.c_str());
        return {};
    }
    return std::vector<uint8_t>(contents.begin(), contents.end());
}

int statusOf(const host::UrlSessionTask& task) {
    // 0 means that no response is known. The callers look for 400 and above, so it does not count
    // as a refusal by the server.
    const host::UrlResponse* response = task.getResponse();
    return response ? response->statusCode : 0;
}

// The session deletes its file once this report returns, so moving it is as good as a
// copy, and costs the main thread nothing however large the file: a copy of a manifest
// of some tens of megabytes took longer than a frame. A copy only across file systems.
void placeDownloadedFile(const std::string& location, const std::string& destination, std::error_code& error) {
    std::filesystem::rename(location, destination, error);
    if (!error) return;
    error.clear();
    // Without an overwrite option copy_file fails if the destination exists, so the caller has to
    // remove the old file first.
    std::filesystem::copy_file(location, destination, error);
}

}  // namespace

std::shared_ptr<DownloaderAppleImpl> DownloaderAppleImpl::create(DownloaderApple* outer, const DownloaderHints& hints) {
    // Created in two steps because the session needs a shared pointer to its delegate, and none
    // exists until the constructor has finished. The constructor is private, which rules out
    // make_shared.
    std::shared_ptr<DownloaderAppleImpl> impl(new DownloaderAppleImpl(outer, hints));
    impl->_downloadSession = host::UrlSession::create(host::UrlSessionConfiguration::defaultConfiguration(), impl);
    return impl;
}

DownloaderAppleImpl::DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints)
    : _outer(outer), _hints(hints) {}

host::UrlRequest DownloaderAppleImpl::makeRequest(const DownloadTask& task) const {
    host::UrlRequest request(task.requestURL);
    if (_hints.timeoutInSeconds != 0) request.timeoutInterval = _hints.timeoutInSeconds;
    request.maxDownloadBytes = task.maxBytes;
    return request;
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::createDataTask(const std::shared_ptr<DownloadTask>& task) {
    auto sessionTask = _downloadSession->dataTask(makeRequest(*task));
    if (sessionTask) admit(sessionTask, task);
    return sessionTask;
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::createFileTask(const std::shared_ptr<DownloadTask>& task) {
    std::string tempFile = DownloadStoragePath::resumeDataFileOf(task->storagePath, _hints.tempFileNameSuffix);
    std::shared_ptr<host::UrlSessionTask> sessionTask;
    // An empty name means that no resume data can be kept for this path, so the download starts
    // from the beginning.
    if (!tempFile.empty()) sessionTask = makeResumedTask(tempFile, *task);
    if (!sessionTask) sessionTask = _downloadSession->downloadTask(makeRequest(*task));
    if (sessionTask) admit(sessionTask, task);
    return sessionTask;
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::makeResumedTask(const std::string& tempFile,
                                                                            const DownloadTask& task) {
    std::vector<uint8_t> resumeData = readResumeData(tempFile);
    if (resumeData.empty()) return nullptr;
    // Resume data left by another URL (or damaged) would put the wrong bytes at the
    // destination, and data of another bound would lift or tighten it; the download starts over instead.
    host::ResumeData decoded;
    std::shared_ptr<host::UrlSessionTask> sessionTask;
    if (host::ResumeData::decode(resumeData, &decoded) && decoded.request.url == task.requestURL &&
        decoded.request.maxDownloadBytes == task.maxBytes) {
        sessionTask = _downloadSession->downloadTaskWithResumeData(resumeData);
    }
    // Reached with no task when the data did not decode, did not match the request or was turned
    // down by the session. Deleting the file keeps the next attempt from meeting it again.
    // Accepted data stays on disk until the download succeeds.
    if (!sessionTask) std::remove(tempFile.c_str());
    return sessionTask;
}

// At least 1: with a limit of 0 admit would queue each task and startWaitingTasks would never
// start one.
uint32_t DownloaderAppleImpl::runningLimit() const { return std::max<uint32_t>(1, _hints.countOfMaxProcessingTasks); }

void DownloaderAppleImpl::admit(const std::shared_ptr<host::UrlSessionTask>& sessionTask,
                                const std::shared_ptr<DownloadTask>& task) {
    // Entered before resume(), so that the session's reports find the task.
    auto inserted = _taskDict.emplace(sessionTask->getTaskIdentifier(), DownloadTaskWrapper(task, sessionTask));
    // A waiting queue also blocks the start, so that a new task cannot overtake older ones. With a
    // limit of 6 and a seventh task waiting, a completion lowers the count to 5 and then reports;
    // a task created in that callback goes behind the seventh, and startWaitingTasks fills the
    // place afterwards.
    if (!_taskQueue.empty() || _runningTaskCount >= runningLimit()) {
        _taskQueue.push_back(sessionTask);
        return;
    }
    inserted.first->second.setRunning(true);
    // The running flag and the count change together: didCompleteWithError lowers the count only
    // for tasks that carry the flag.
    ++_runningTaskCount;
    sessionTask->resume();
}

void DownloaderAppleImpl::startWaitingTasks() {
    while (_runningTaskCount < runningLimit() && !_taskQueue.empty()) {
        auto sessionTask = std::move(_taskQueue.front());
        _taskQueue.pop_front();
        // The wrapper is missing if the task was aborted while waiting and has already completed,
        // since abort leaves its entry in _taskQueue. Skipping such an entry uses up no place.
        DownloadTaskWrapper* wrapper = findWrapper(sessionTask);
        // A waiting task that was aborted is already on its way out.
        if (!wrapper || sessionTask->getState() != host::UrlSessionTask::State::Suspended) continue;
        wrapper->setRunning(true);
        ++_runningTaskCount;
        sessionTask->resume();
    }
}

DownloadTaskWrapper* DownloaderAppleImpl::findWrapper(const Task& sessionTask) {
    // The pointer returned stays valid while other tasks are added or removed, as std::map does
    // not move its elements; it ends with the erasure of its own entry.
    auto found = _taskDict.find(sessionTask->getTaskIdentifier());
    return found == _taskDict.end() ? nullptr : &found->second;
}

void DownloaderAppleImpl::abort(const std::shared_ptr<host::UrlSessionTask>& sessionTask) {
    // The task stays in _taskDict: its place is freed and the abort reported when the session
    // comes back through didCompleteWithError with a cancellation.
    if (DownloadTaskWrapper* wrapper = findWrapper(sessionTask)) cancelTransfer(*wrapper);
}

void DownloaderAppleImpl::cancelTransfer(DownloadTaskWrapper& wrapper) {
    const auto& sessionTask = wrapper.getSessionTask();
    std::string tempFile = wrapper.isFileTask()
                               ? DownloadStoragePath::resumeDataFileOf(wrapper.get()->storagePath,
                                                                       _hints.tempFileNameSuffix)
                               : std::string();
    if (tempFile.empty()) {
        sessionTask->cancel();
        return;
    }
    // The lambda holds its own copy of the path and calls a static method, so it needs neither the
    // wrapper nor this object when the resume data arrives.
    sessionTask->cancelByProducingResumeData(
        [tempFile](const std::vector<uint8_t>& resumeData) { saveResumeData(resumeData, tempFile); });
}

void DownloaderAppleImpl::cancelAllTasks() {
    // Forgotten first: the cancellations that come back find no task and report nothing.
    std::map<uint64_t, DownloadTaskWrapper> forgotten;
    forgotten.swap(_taskDict);
    _taskQueue.clear();
    // Reset here because the completions of forgotten tasks return from didCompleteWithError
    // before they reach the decrement.
    _runningTaskCount = 0;
    for (auto& entry : forgotten) cancelTransfer(entry.second);
}

void DownloaderAppleImpl::doDestroy() {
    // Keeps the object alive to the end of this method, even if invalidating the session lets go
    // of its delegate.
    auto self = shared_from_this();
    cancelAllTasks();
    // Cleared after the cancellations; from here on the delegate methods see that there is nobody
    // to report to.
    _outer = nullptr;
    _downloadSession->invalidateAndCancel();
}

void DownloaderAppleImpl::saveResumeData(const std::vector<uint8_t>& data, const std::string& tempFile) {
    // Empty data leaves a file from an earlier attempt untouched.
    if (data.empty() || tempFile.empty()) return;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(tempFile).parent_path();
    // A missing folder is created; a parent that exists but is no directory ends the attempt.
    // Giving up is silent, since without the file the next download merely starts from zero.
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        if (!std::filesystem::create_directories(folder, error)) return;
    } else if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        return;
    }
    FileWriter::writeAtomically(tempFile, data.data(), data.size());
}

void DownloaderAppleImpl::didReceiveData(host::UrlSession&, const Task& task, std::vector<uint8_t>& data) {
    // A callback may destroy the Downloader, which ends in doDestroy; this reference keeps the
    // object alive until the method returns. The other delegate methods do the same.
    auto self = shared_from_this();
    DownloadTaskWrapper* wrapper = _outer ? findWrapper(task) : nullptr;
    if (!wrapper) return;
    wrapper->addData(std::move(data));
    // A copy of the shared pointer, because the progress callback may cancel all tasks and so
    // destroy the wrapper while the task is still being read.
    auto downloadTask = wrapper->get();
    reportProgress(*downloadTask, wrapper->getBytesReceived(), wrapper->getTotalBytesReceived(),
                   task->getCountOfBytesExpectedToReceive(), wrapper);
}

void DownloaderAppleImpl::didWriteData(host::UrlSession&, const Task& task, int64_t bytesWritten,
                                       int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
    auto self = shared_from_this();
    DownloadTaskWrapper* wrapper = _outer ? findWrapper(task) : nullptr;
    if (!wrapper) return;
    auto downloadTask = wrapper->get();
    // No wrapper is passed: the bytes of a file task are not held in memory, so there is nothing
    // for the callback to fetch.
    reportProgress(*downloadTask, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite, nullptr);
}

void DownloaderAppleImpl::didFinishDownloadingTo(host::UrlSession&, const Task& task, const std::string& location) {
    auto self = shared_from_this();
    DownloadTaskWrapper* wrapper = _outer ? findWrapper(task) : nullptr;
    // For a status of 400 or above the body is an error page and not the file. It is left where it
    // is, and reportFileTaskStatus reports the failure on completion.
    if (!wrapper || statusOf(*task) > 399) return;
    auto downloadTask = wrapper->get();
    std::string destination = DownloadStoragePath::destinationOf(downloadTask->storagePath);
    std::error_code error;
    // Clears the way for the copy in placeDownloadedFile. A failed removal is ignored, because the
    // placing that follows gives an error of its own if it cannot go ahead.
    std::filesystem::remove(destination, error);
    error.clear();
    placeDownloadedFile(location, destination, error);
    std::vector<unsigned char> noData;
    if (error) {
        // This is the task's final report. The task keeps its place until didCompleteWithError,
        // which adds no second report when the status is below 400.
        reportFinish(*downloadTask, Downloader::kErrorFileNotPlaced, error.value(), error.message(), noData);
        return;
    }
    std::string tempFile = DownloadStoragePath::resumeDataFileOf(downloadTask->storagePath, _hints.tempFileNameSuffix);
    // Resume data is dropped only once the file is in place; left behind, it would be picked up by
    // the next download to the same path.
    if (!tempFile.empty()) std::remove(tempFile.c_str());
    reportFinish(*downloadTask, 0, 0, "", noData);
}

void DownloaderAppleImpl::didCompleteWithError(host::UrlSession&, const Task& task, const host::UrlError* error) {
    auto self = shared_from_this();
    auto found = _taskDict.find(task->getTaskIdentifier());
    if (found == _taskDict.end()) return;
    // Out of the books before any report, which may create, abort or cancel tasks.
    DownloadTaskWrapper wrapper = std::move(found->second);
    _taskDict.erase(found);
    // An aborted waiting task never took a place, hence the test. Lowering the count after the
    // report would go wrong if the callback called cancelAllTasks: the count would be 0 already,
    // and the unsigned decrement would wrap to 4294967295, so that no task could start again.
    if (wrapper.isRunning()) --_runningTaskCount;
    if (_outer) {
        if (error) {
            reportFailure(wrapper, *error);
        } else if (wrapper.isFileTask()) {
            reportFileTaskStatus(wrapper);
        } else {
            reportDataTaskBody(wrapper);
        }
    }
    // Comes last, so that tasks created or aborted by the report are already taken into account.
    startWaitingTasks();
}

void DownloaderAppleImpl::reportFailure(DownloadTaskWrapper& wrapper, const host::UrlError& error) {
    bool cancelled = error.getCode() == host::UrlErrorCode::Cancelled;
    int internalCode = cancelled ? Downloader::kInternalErrorAborted : error.getCodeValue();
    std::string message = cancelled ? kAbortMessage : error.getLocalizedDescription();
    const auto& downloadTask = wrapper.get();
    if (wrapper.isFileTask()) {
        // Worked out before the branch below, which may clear the storagePath it is derived from.
        std::string tempFile =
            DownloadStoragePath::resumeDataFileOf(downloadTask->storagePath, _hints.tempFileNameSuffix);
        if (error.getCode() == host::UrlErrorCode::FileDoesNotExist) {
            // The resume data points at a partial file that is gone: it is of no more use.
            if (!tempFile.empty()) std::remove(tempFile.c_str());
            downloadTask->storagePath.clear();
        } else {
            // A cancellation passes here too; an error without resume data leaves the saved file
            // as it is.
            saveResumeData(error.getResumeData(), tempFile);
        }
    }
    std::vector<unsigned char> noData;
    reportFinish(*downloadTask, Downloader::kErrorTransferFailed, internalCode, message, noData);
}

void DownloaderAppleImpl::reportFileTaskStatus(DownloadTaskWrapper& wrapper) {
    int status = statusOf(*wrapper.getSessionTask());
    // Complements the test in didFinishDownloadingTo, so that just one of the two reports. A 200
    // was reported there and returns here; a 404 was passed over there and fails here with -3.
    if (status < 400) return;
    std::string message = formatString("Downloader: Failed to download %s with status code (%d)",
                                       wrapper.getSessionTask()->getOriginalRequest().url.c_str(), status);
    std::vector<unsigned char> noData;
    reportFinish(*wrapper.get(), Downloader::kErrorTransferFailed, 0, message, noData);
}

void DownloaderAppleImpl::reportDataTaskBody(DownloadTaskWrapper& wrapper) {
    // The status is not looked at for data tasks: a 404 that carries a body is delivered as a
    // success with that body.
    std::vector<unsigned char> body(static_cast<size_t>(wrapper.getTotalBytesReceived()));
    wrapper.transferDataToBuffer(body.data(), static_cast<int64_t>(body.size()));
    if (body.empty()) {
        // Nobody asks for nothing: an empty body would pass as a successful download of nothing.
        std::string message = formatString("Downloader: Failed to download %s, the response body is empty",
                                           wrapper.getSessionTask()->getOriginalRequest().url.c_str());
        reportFinish(*wrapper.get(), Downloader::kErrorTransferFailed, 0, message, body);
        return;
    }
    reportFinish(*wrapper.get(), 0, 0, "", body);
}

void DownloaderAppleImpl::reportProgress(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                         int64_t totalBytesExpected, DownloadTaskWrapper* dataWrapper) {
    IDownloaderImpl::TransferDataToBuffer transfer;
    if (dataWrapper) {
        uint64_t identifier = dataWrapper->getSessionTask()->getTaskIdentifier();
        // Looks the task up by identifier at each call instead of keeping the wrapper's address.
        // Once the task has left _taskDict the function copies nothing and returns 0.
        transfer = [this, identifier](void* buffer, int64_t length) -> int64_t {
            auto found = _taskDict.find(identifier);
            return found == _taskDict.end() ? 0 : found->second.transferDataToBuffer(buffer, length);
        };
    }
    callDetached(_outer->onTaskProgress, task, bytesReceived, totalBytesReceived, totalBytesExpected, transfer);
}

void DownloaderAppleImpl::reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                                       const std::string& message, std::vector<unsigned char>& data) {
    // Reads _outer without a test, so callers must have checked it first, as
    // didFinishDownloadingTo and didCompleteWithError do.
    callDetached(_outer->onTaskFinish, task, errorCode, errorCodeInternal, message, data);
}

}  // namespace network
}  // namespace kite
