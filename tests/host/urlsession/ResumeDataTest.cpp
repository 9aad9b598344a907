/*
 * Checks that ResumeData survives being encoded and decoded, and that decoding refuses bytes it
 * cannot accept. One filled sample serves all the tests: it is read back field by field, given bad
 * file names, or cut in half.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/urlsession/ResumeData.h"

namespace kite {
namespace host {
namespace {

ResumeData sample() {
    ResumeData data;
    // The quotes in the address and in the validator must be escaped by the encoder to come back
    // unchanged.
    data.request.url = "http://127.0.0.1:8080/a \"quoted\" name";
    data.request.headers = {{"X-Token", "t"}};
    data.request.timeoutInterval = 45;
    data.partialFileName = "CFNetworkDownload_abc123.tmp";
    data.bytesReceived = 1200;
    data.validator = "\"v1\"";
    data.request.maxDownloadBytes = 4096;
    return data;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(ResumeDataTest, EncodedDataReadsBackTheSame) {
    ResumeData decoded;
    ASSERT_TRUE(ResumeData::decode(sample().encode(), &decoded));
    EXPECT_EQ(decoded.request.url, sample().request.url);
    EXPECT_EQ(decoded.request.headers, sample().request.headers);
    EXPECT_EQ(decoded.request.timeoutInterval, 45);
    EXPECT_EQ(decoded.partialFileName, sample().partialFileName);
    EXPECT_EQ(decoded.bytesReceived, 1200);
    EXPECT_EQ(decoded.validator, "\"v1\"");
    // A resumed download keeps the bound its first attempt had.
    EXPECT_EQ(decoded.request.maxDownloadBytes, 4096u);
}

TEST(ResumeDataTest, APartialFileOutsideTheDownloadFolderIsRefused) {
    for (const char* name : {"../../home/user/.profile", "/etc/passwd", "..", "", "a/b"}) {
        ResumeData data = sample();
        data.partialFileName = name;
        ResumeData decoded;
        // Encoding takes the name as it is; the refusal happens in decode, before a path is built
        // from it.
        EXPECT_FALSE(ResumeData::decode(data.encode(), &decoded)) << name;
    }
}

TEST(ResumeDataTest, DamagedOrForeignBytesAreRefused) {
    // The two encode calls give separate temporaries of equal content. Both last until the string
    // has been copied.
    std::string whole(reinterpret_cast<const char*>(sample().encode().data()), sample().encode().size());
    // In turn: nothing, another format, a valid encoding cut short, a lone marker field, and an
    // array in place of an object.
    for (const std::string& text : {std::string(), std::string("<plist/>"), whole.substr(0, whole.size() / 2),
                                    std::string("{\"kiteResumeData\":2}"), std::string("[1,2]")}) {
        ResumeData decoded;
        EXPECT_FALSE(ResumeData::decode(bytesOf(text), &decoded)) << text;
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
