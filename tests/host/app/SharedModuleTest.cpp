// Modules looked for where they belong, and a missing or broken one reported, never fatal.
#include "host/app/SharedModule.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"

namespace {

using kite::host::SharedModule;

// KITE_MODULE_DIR for the length of one test.
class ModuleFolder {
public:
    explicit ModuleFolder(const std::string& folder) { setenv("KITE_MODULE_DIR", folder.c_str(), 1); }
    ~ModuleFolder() { unsetenv("KITE_MODULE_DIR"); }
};

std::string programFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

TEST(SharedModuleTest, TheProgramsOwnFolderComesFirstUnlessAFolderIsNamed) {
    unsetenv("KITE_MODULE_DIR");
    ASSERT_FALSE(SharedModule::folders().empty());
    EXPECT_EQ(SharedModule::folders().front(), programFolder());
    const char* build = std::getenv("KITE_BINARY_DIR");
    if (build != nullptr) {
        // Tests live in a folder of their own; the modules are found where the build puts them.
        EXPECT_EQ(SharedModule::folders().back(), std::string(build) + "/bin");
    }
    ModuleFolder named("/opt/kite/modules");
    EXPECT_EQ(SharedModule::folders(), std::vector<std::string>{"/opt/kite/modules"});
}

struct Refusal {
    const char* name;
    // What the module file holds; null for no file at all.
    const char* content;
    const char* logged;
};

TEST(SharedModuleTest, AMissingOrBrokenModuleIsNullWithTheReasonLogged) {
    const Refusal refusals[] = {
        {"absent", nullptr, "libkite_absent.so cannot be loaded (looked in "},
        {"not a shared object", "#!/bin/sh\n# a script where the module belongs, long enough to be read as one\n",
         "invalid ELF header"},
        {"empty", "", "libkite_empty.so cannot be loaded"},
    };
    const std::string folder = kite::testing::makeScratchFolder("kite-modules");
    ASSERT_FALSE(folder.empty());
    ModuleFolder named(folder);
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        std::string file = std::string("libkite_") + refusal.name + ".so";
        for (char& c : file) c = c == ' ' ? '_' : c;
        if (refusal.content != nullptr) std::ofstream(folder + "/" + file) << refusal.content;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(SharedModule::findEntry(file, "kite_entry", "nothing works"), nullptr);
        // Asked again, the module is not looked for again, and the answer stays.
        EXPECT_EQ(SharedModule::findEntry(file, "kite_entry", "nothing works"), nullptr);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find(refusal.logged), std::string::npos) << logged;
        EXPECT_NE(logged.find("; nothing works\n"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("Modules:"), logged.rfind("Modules:")) << "logged twice: " << logged;
    }
    std::filesystem::remove_all(folder);
}

TEST(SharedModuleTest, AnEntryTheModuleLacksIsNullWithTheNameLogged) {
    // Any shared object will do as a module without the entry: zlib is in every process here.
    ModuleFolder named("/lib/x86_64-linux-gnu");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SharedModule::findEntry("libz.so.1", "kite_no_such_entry", "compression goes"), nullptr);
    EXPECT_NE(SharedModule::findEntry("libz.so.1", "zlibVersion", "compression goes"), nullptr);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Modules: loaded /lib/x86_64-linux-gnu/libz.so.1"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Modules: libz.so.1 has no kite_no_such_entry; compression goes"), std::string::npos)
        << logged;
}

}  // namespace
