#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace host {

// The platform's URL-loading error codes, which callers compare and hand on to script.
enum class UrlErrorCode : int {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    TooManyRedirects = -1007,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    DataLengthExceedsMaximum = -1103,
    CannotParseResponse = -1017,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
    CannotCreateFile = -3000,
    CannotWriteToFile = -3003,
    // The POSIX "no such file" code: the partial file that resume data names is gone.
    FileDoesNotExist = 2,
};

// Why a task failed: its code, the text shown to people, and for a download that can go
// on later, the resume data to start it again with.
class UrlError {
public:
    explicit UrlError(UrlErrorCode code);
    UrlError(UrlErrorCode code, std::string localizedDescription);

    UrlErrorCode getCode() const { return _code; }
    int getCodeValue() const { return static_cast<int>(_code); }
    const std::string& getLocalizedDescription() const { return _localizedDescription; }

    const std::vector<uint8_t>& getResumeData() const { return _resumeData; }
    void setResumeData(std::vector<uint8_t> data) { _resumeData = std::move(data); }

    static const char* describe(UrlErrorCode code);

private:
    UrlErrorCode _code;
    std::string _localizedDescription;
    std::vector<uint8_t> _resumeData;
};

}  // namespace host
}  // namespace kite
