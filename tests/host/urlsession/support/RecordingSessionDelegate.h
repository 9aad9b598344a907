/*
 * Collects session callbacks into one record per task identifier, so a test can run the session
 * first and check the results afterwards. Each callback first passes through note(), which
 * compares the calling thread with the one that constructed the delegate, and then fills its part
 * of the record. There is no locking: the records rely on callbacks and test code sharing that
 * thread.
 */
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionDelegate.h"

namespace kite {
namespace testing {

// Keeps what a session reported, per task, and whether every report came on the thread
// that made the delegate (the test's main thread).
class RecordingSessionDelegate : public host::UrlSessionDelegate {
public:
    struct Record {
        std::optional<host::UrlResponse> response;
        std::string body;
        // Both lists grow together in didWriteData, so equal indexes belong to the same progress
        // report.
        std::vector<int64_t> writtenTotals;
        std::vector<int64_t> expectedTotals;
        std::string downloadedFile;  // contents of the file at didFinishDownloadingTo
        std::string location;
        bool completed = false;
        std::optional<host::UrlError> error;
    };

    void didReceiveResponse(host::UrlSession&, const Task& task, const host::UrlResponse& response) override {
        note();
        records[task->getTaskIdentifier()].response = response;
    }
    void didReceiveData(host::UrlSession&, const Task& task, std::vector<uint8_t>& data) override {
        note();
        // Data arrives in pieces, and appending them in callback order rebuilds the body.
        records[task->getTaskIdentifier()].body.append(data.begin(), data.end());
    }
    void didWriteData(host::UrlSession&, const Task& task, int64_t, int64_t total, int64_t expected) override {
        note();
        records[task->getTaskIdentifier()].writtenTotals.push_back(total);
        records[task->getTaskIdentifier()].expectedTotals.push_back(expected);
    }
    void didFinishDownloadingTo(host::UrlSession&, const Task& task, const std::string& location) override {
        note();
        // Read during the callback, so the record keeps the contents whatever later happens to the
        // path. A file that cannot be opened leaves an empty string.
        std::ifstream file(location, std::ios::binary);
        Record& record = records[task->getTaskIdentifier()];
        record.downloadedFile.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        record.location = location;
    }
    void didCompleteWithError(host::UrlSession&, const Task& task, const host::UrlError* error) override {
        note();
        Record& record = records[task->getTaskIdentifier()];
        record.completed = true;
        // The error is copied, so the record does not depend on the pointer after the callback.
        // Null leaves the optional empty, which marks a completion without error.
        if (error) record.error = *error;
    }
    void didBecomeInvalid(host::UrlSession&) override {
        note();
        invalidated = true;
    }

    // Looking up an unreported task inserts a blank record, so completed() is simply false until
    // the task finishes.
    const Record& of(const std::shared_ptr<host::UrlSessionTask>& task) { return records[task->getTaskIdentifier()]; }
    bool completed(const std::shared_ptr<host::UrlSessionTask>& task) { return of(task).completed; }

    std::map<uint64_t, Record> records;
    bool invalidated = false;
    bool allOnMainThread = true;

private:
    // Once false, the flag stays false, so one callback on a wrong thread is still visible at the
    // end.
    void note() { allOnMainThread = allOnMainThread && std::this_thread::get_id() == _mainThread; }

    std::thread::id _mainThread = std::this_thread::get_id();
};

}  // namespace testing
}  // namespace kite
