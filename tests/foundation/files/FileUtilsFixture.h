#pragma once

#include <string>

#include <gtest/gtest.h>

#include "foundation/files/FileUtilsLinux.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite::test {

// Opens the platform layer's protected steps to the tests.
class ExposedFileUtilsLinux : public FileUtilsLinux {
public:
    using FileUtilsLinux::fileExistsAt;
    using FileUtilsLinux::pathInDirectory;
};

// A Linux file-utilities instance whose bundle and documents folder live in a fresh
// temporary directory, installed as the process's instance for the test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = temp / "bundle/";
        documents = temp / "documents/";
        makeDirectories(bundle);
        FileUtilsLinux::setBundleRoot(bundle);
        FileUtilsLinux::setDocumentsDirectory(documents);
        utils = new ExposedFileUtilsLinux();
        ASSERT_TRUE(utils->init());
        FileUtils::setDelegate(utils);
    }

    void TearDown() override {
        FileUtils::setDelegate(nullptr);
        FileUtilsLinux::setBundleRoot("");
        FileUtilsLinux::setDocumentsDirectory("");
    }

    // Creates a file inside the bundle.
    void bundleFile(const std::string& relative, const std::string& contents = "x") {
        writeFile(bundle + relative, contents);
    }

    TempDirectory temp;
    std::string bundle;
    std::string documents;
    ExposedFileUtilsLinux* utils = nullptr;
};

}  // namespace kite::test
