/*
 * Builds KTZ containers in memory and checks which of them the engine unpacks. makeKtz writes a
 * 16-byte header, appends the payload as a zlib stream and, for the mark 'p', enciphers the
 * result; unpack goes the other way and gives "<null>" when the engine returns -1. The cipher key
 * is state shared by the whole process, so a container must be made and opened under the same key,
 * and tests that change the key set it again when they finish.
 */
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/files/KtzpCipher.h"
#include "foundation/files/ZipUtils.h"
#include "tests/foundation/files/DeflateFixture.h"

namespace kite::test {
namespace {

// The highest byte goes first: 3000 is 0x0BB8, so four bytes at offset 12 become 00 00 0B B8.
void putBigEndian(std::string* s, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) (*s)[offset + i] = char((value >> (8 * (bytes - 1 - i))) & 0xff);
}

struct KtzHeader {
    char mark = '!';
    uint16_t compression = 0;
    uint16_t version = 0;
    int64_t lengthAdjustment = 0;  // added to the true length in the header
};

// A KTZ container of `payload`; a KTZp one is enciphered under the current key.
std::string makeKtz(const std::string& payload, const KtzHeader& header) {
    std::string ktz(ZipUtils::kKtzHeaderSize, '\0');
    ktz[0] = 'K';
    ktz[1] = 'T';
    ktz[2] = 'Z';
    ktz[3] = header.mark;
    putBigEndian(&ktz, 4, header.compression, 2);
    putBigEndian(&ktz, 6, header.version, 2);
    // The sum is made in signed 64 bits so that a negative adjustment works: 3000 with -100 is
    // stored as 2900. Bytes 8 to 11 stay zero.
    putBigEndian(&ktz, 12, static_cast<uint32_t>(int64_t(payload.size()) + header.lengthAdjustment), 4);
    ktz += deflateText(payload, Wrapper::Zlib);
    // Enciphering must come last, once the stream is appended. It starts at byte 12, so the length
    // field is covered too, while mark, compression and version stay readable. It works on whole
    // 4-byte words, which leaves up to three bytes at the end as they are.
    if (header.mark == 'p') {
        // The cipher is an XOR with the key stream, so enciphering is deciphering.
        KtzpCipher::decipher(reinterpret_cast<unsigned char*>(&ktz[12]), (ktz.size() - 12) / 4);
    }
    return ktz;
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Unpacks with the engine's helper; "<null>" when it returned -1.
std::string unpack(const std::string& ktz) {
    // A non-null dummy, so the check for null below proves that the failing call cleared the
    // pointer.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int64_t length = ZipUtils::inflateKtzBuffer(bytesOf(ktz), static_cast<int64_t>(ktz.size()), &out);
    if (length < 0) {
        EXPECT_EQ(out, nullptr);
        return "<null>";
    }
    std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    free(out);
    return text;
}

struct HeaderCase {
    const char* label;
    KtzHeader header;
    bool accepted;
};

class KtzHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(KtzHeaderTest, AcceptsOnlyKnownVersionsOfZlibContainers) {
    std::string payload = sampleText(3000);
    EXPECT_EQ(unpack(makeKtz(payload, GetParam().header)), GetParam().accepted ? payload : "<null>");
}

// The stored length must match the unpacked size exactly: for 3000 bytes, 3100 and 2900 are
// refused, and so is 3001 in a ciphered container. The accepted versions depend on the mark, as
// version 1 is refused for 'p' while '!' goes up to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, KtzHeaderTest,
    ::testing::Values(HeaderCase{"PlainVersion0", {'!', 0, 0}, true}, HeaderCase{"PlainVersion2", {'!', 0, 2}, true},
                      HeaderCase{"PlainVersion3", {'!', 0, 3}, false},
                      HeaderCase{"PlainCompression1", {'!', 1, 0}, false},
                      HeaderCase{"CipheredVersion0", {'p', 0, 0}, true},
                      HeaderCase{"CipheredVersion1", {'p', 0, 1}, false},
                      HeaderCase{"UnknownMark", {'?', 0, 0}, false},
                      HeaderCase{"LengthTooLarge", {'!', 0, 0, 100}, false},
                      HeaderCase{"LengthTooSmall", {'!', 0, 0, -100}, false},
                      HeaderCase{"CipheredLengthTooLarge", {'p', 0, 0, 1}, false}),
    [](const auto& info) { return std::string(info.param.label); });

struct SignatureCase {
    // A std::string rather than a char pointer, because the headers contain zero bytes that would
    // end a C string.
    std::string bytes;
    bool ktz;
};

class HasKtzHeaderTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(HasKtzHeaderTest, NeedsAWholeHeader) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(ZipUtils::hasKtzHeader(bytesOf(bytes), static_cast<int64_t>(bytes.size())), GetParam().ktz);
}

// Four signature bytes and 12 more make the full 16-byte header; with 11 the buffer is one byte
// short and is refused despite its correct signature.
INSTANTIATE_TEST_SUITE_P(Cases, HasKtzHeaderTest,
                         ::testing::Values(SignatureCase{"KTZ!" + std::string(12, '\0'), true},
                                           SignatureCase{"KTZp" + std::string(12, '\0'), true},
                                           SignatureCase{"KTZ!" + std::string(11, '\0'), false},
                                           SignatureCase{"KTZx" + std::string(12, '\0'), false},
                                           SignatureCase{"", false}));

TEST(KtzBufferTest, BadContainersGiveMinusOne) {
    std::string valid = makeKtz(sampleText(3000), {});
    std::string truncated = valid.substr(0, valid.size() - 20);
    std::string corrupt = valid;
    // Byte 18 lies just after the 16-byte container header and the 2-byte zlib header, so both
    // stay valid and the damage is met while inflating.
    for (size_t i = 18; i < 30; ++i) corrupt[i] = char(0x5A);
    std::string absurd = valid;
    // The header now claims 4294967280 bytes, nearly 4 GiB, for a payload of 3000. Such a claim
    // has to end in -1.
    putBigEndian(&absurd, 12, 0xFFFFFFF0u, 4);
    for (const std::string* bad : {&truncated, &corrupt, &absurd}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(unpack(*bad), "<null>");
        EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(unpack(valid.substr(0, 15)), "<null>");
}

TEST(KtzBufferTest, CipheredPayloadsLongerThanTheDenseRegionUnpack) {
    // Incompressible enough to pass the 512 densely enciphered words.
    std::string payload;
    uint32_t seed = 12345;
    // The top byte of each generator step is used, and unsigned overflow simply wraps. The fixed
    // seed gives the same payload on each run.
    for (int i = 0; i < 20000; ++i) payload += char((seed = seed * 1103515245u + 12345u) >> 24);
    std::string ktz = makeKtz(payload, {'p'});
    // Guards the premise of the test: more than 600 words after byte 12 means the stream reaches
    // well past the 512 dense ones, so the sparser part is exercised as well.
    ASSERT_GT(ktz.size(), 12 + 4 * 600u);
    EXPECT_EQ(unpack(ktz), payload);
}

TEST(KtzBufferTest, TheCallersCipheredBufferIsLeftAsItWas) {
    std::string ktz = makeKtz(sampleText(5000), {'p'});
    std::string copy = ktz;
    EXPECT_NE(unpack(ktz), "<null>");
    EXPECT_EQ(ktz, copy);
    // Deciphering in place would break this second call, since applying the XOR again would
    // encipher the data once more.
    EXPECT_NE(unpack(ktz), "<null>");
}

class KtzpKeyTest : public ::testing::Test {
protected:
    // The key outlives the test object, so one left behind would affect ciphered containers in
    // tests that run later in the same process.
    void TearDown() override { ZipUtils::setKtzpKey(0, 0, 0, 0); }
};

TEST_F(KtzpKeyTest, ContainersOpenOnlyUnderTheirOwnKey) {
    std::string payload = sampleText(4000);
    std::string underDefault = makeKtz(payload, {'p'});
    ZipUtils::setKtzpKey(0x01234567, 0x89abcdef, 0xdeadbeef, 0x0badf00d);
    std::string underProductKey = makeKtz(payload, {'p'});
    EXPECT_NE(underDefault, underProductKey);
    EXPECT_EQ(unpack(underProductKey), payload);
    // Under another key the length and the zlib data decipher to different bytes, so the container
    // is refused instead of giving wrong content.
    EXPECT_EQ(unpack(underDefault), "<null>");
    ZipUtils::setKtzpKey(0, 0, 0, 0);
    EXPECT_EQ(unpack(underDefault), payload);
}

TEST_F(KtzpKeyTest, ImageWorkersMayUnpackTheirFirstContainersTogether) {
    std::string payload = sampleText(4000);
    ZipUtils::setKtzpKey(1, 2, 3, 4);
    // Packing already derives the key stream on this thread. Without the key changes below, the
    // workers would find it ready and there would be no race to test.
    std::string rekeyed = makeKtz(payload, {'p'});
    // A changed key drops the derived stream, so the workers race to derive it again.
    ZipUtils::setKtzpKey(0, 0, 0, 0);
    ZipUtils::setKtzpKey(1, 2, 3, 4);
    std::vector<std::string> results(4);
    std::vector<std::thread> workers;
    // The results vector has its full size beforehand, so each worker writes to its own element
    // and no element moves. The container is shared but just read, and the results are compared
    // after the joins.
    for (auto& result : results) workers.emplace_back([&] { result = unpack(rekeyed); });
    for (auto& worker : workers) worker.join();
    for (const auto& result : results) EXPECT_EQ(result, payload);
}

}  // namespace
}  // namespace kite::test
