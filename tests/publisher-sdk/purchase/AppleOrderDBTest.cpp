/*
 * Checks the table that remembers the latest order of each product, on a real file in a scratch
 * folder. The table is one shared object, so a test closes it and loads it again to stand for a
 * new launch. The later cases make the file unusable or read-only and check that saving and
 * reading still return, with a line on standard error as the only sign.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace sdk {
namespace {

class AppleOrderDBTest : public testing::SdkScratch {
protected:
    void SetUp() override {
        SdkScratch::SetUp();
        // Closed first, so that the file of an earlier test is not still open when the folder
        // changes.
        table().close();
        table().setFolder(folder);
    }
    void TearDown() override {
        table().close();
        table().setFolder("");
        SdkScratch::TearDown();
    }
    static AppleOrderDB_Purchasing& table() { return AppleOrderDB_Purchasing::shareInstance(); }
    std::string path() const { return folder + "/" + AppleOrderDB_Purchasing::kFileName; }
};

TEST_F(AppleOrderDBTest, EachProductKeepsTheRowOfItsLatestOrderAcrossLaunches) {
    table().loadTbInfo();
    table().savePurchasingInfoFromDBWith({"gems", "6", "SDK-1"});
    table().savePurchasingInfoFromDBWith({"coins", "1", "SDK-2"});
    table().savePurchasingInfoFromDBWith({"gems", "12", "SDK-3"});
    table().close();
    table().loadTbInfo();
    const auto gems = table().getPurchasingInfoFromDBWith("gems");
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_EQ(gems[0].money, "12");
    EXPECT_EQ(gems[0].orderId, "SDK-3");
    // The second gems order replaced the first, so three saves leave two rows.
    EXPECT_EQ(table().getAllPurchasingInfoFromDB().size(), 2u);
    EXPECT_TRUE(table().getPurchasingInfoFromDBWith("").empty());
    table().deletePurchaingInfoFromDBWith("coins");
    EXPECT_TRUE(table().getPurchasingInfoFromDBWith("coins").empty());
}

TEST_F(AppleOrderDBTest, ValuesAreDataNeverStatementText) {
    // Pasted into a statement, this would make the condition true for every row: the lookup would
    // find SDK-1 first and the delete would empty the table. Taken as a value it matches its own
    // row alone, so one row is left.
    const std::string hostile = "x' or '1'='1";
    table().loadTbInfo();
    table().savePurchasingInfoFromDBWith({"gems", "6", "SDK-1"});
    table().savePurchasingInfoFromDBWith({hostile, "1'); drop table QLAppleOrderTBPurchasing; --", "SDK-2"});
    EXPECT_EQ(table().getPurchasingInfoFromDBWith(hostile).at(0).orderId, "SDK-2");
    table().deletePurchaingInfoFromDBWith(hostile);
    EXPECT_EQ(table().getAllPurchasingInfoFromDB().size(), 1u);
}

TEST_F(AppleOrderDBTest, AFileThatIsNotADatabaseIsReportedAndPurchasesGoOn) {
    std::ofstream(path()) << std::string(4096, 'x');
    ::testing::internal::CaptureStderr();
    table().loadTbInfo();
    table().savePurchasingInfoFromDBWith({"gems", "6", "SDK-1"});
    const auto found = table().getPurchasingInfoFromDBWith("gems");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(found.empty());
    EXPECT_NE(log.find("AppleOrderDB_Purchasing: could not open"), std::string::npos) << log;
    EXPECT_FALSE(table().isOpen());
}

// Read-only even for root: the file is made immutable (ext4 and the like, with the right to
// set the flag); elsewhere the case is skipped.
bool setImmutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the flags first and changes a single bit, so the others stay as they were; nothing is
    // written back if the read failed.
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

TEST_F(AppleOrderDBTest, AReadOnlyTableIsReportedAndReadWhilePurchasesGoOn) {
    table().loadTbInfo();
    table().savePurchasingInfoFromDBWith({"gems", "6", "SDK-1"});
    table().close();
    if (!setImmutable(path(), true)) GTEST_SKIP() << "no immutable files here";
    ::testing::internal::CaptureStderr();
    table().loadTbInfo();
    table().savePurchasingInfoFromDBWith({"coins", "1", "SDK-2"});
    const auto gems = table().getPurchasingInfoFromDBWith("gems");
    const auto coins = table().getPurchasingInfoFromDBWith("coins");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The flag comes off before the checks, since a fatal one would end the test and leave a file
    // that cannot be deleted with the scratch folder.
    table().close();
    ASSERT_TRUE(setImmutable(path(), false));
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_EQ(gems[0].orderId, "SDK-1");
    // The refused save leaves no row, while the older one can still be read.
    EXPECT_TRUE(coins.empty());
    EXPECT_NE(log.find("AppleOrderDB_Purchasing: could not write the pending-purchase table"), std::string::npos) << log;
}

}  // namespace
}  // namespace sdk
}  // namespace kite
