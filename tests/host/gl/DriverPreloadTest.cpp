#include "host/gl/DriverPreload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder laid out as Mesa installs its libraries; `links` name earlier files again.
struct Layout {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> links;  // new name, existing file
    std::string expected;                                     // relative to the folder, or empty
};

class DriverModuleChoice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kite-driver-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    std::string choose(const Layout& layout) {
        fs::remove_all(_folder);
        fs::create_directories(_folder / "dri");
        for (const std::string& file : layout.files) std::ofstream(_folder / file) << file;
        for (const auto& link : layout.links) fs::create_hard_link(_folder / link.second, _folder / link.first);
        return kite::DriverPreload::findDriverModule((_folder / "libEGL_mesa.so.0").string());
    }

    fs::path _folder;
};

TEST_F(DriverModuleChoice, OpensOnlyTheOneFileEveryDriverNameStandsFor) {
    const Layout layouts[] = {
        {"one file under many names", {"libEGL_mesa.so.0", "dri/swrast_dri.so"},
         {{"dri/iris_dri.so", "dri/swrast_dri.so"}, {"dri/kms_swrast_dri.so", "dri/swrast_dri.so"}},
         "dri/iris_dri.so"},
        {"drivers as separate files", {"libEGL_mesa.so.0", "dri/swrast_dri.so", "dri/iris_dri.so"}, {}, ""},
        {"no drivers", {"libEGL_mesa.so.0"}, {}, ""},
        {"other files beside the drivers", {"libEGL_mesa.so.0", "dri/swrast_dri.so", "dri/README", "dri/x.conf"}, {},
         "dri/swrast_dri.so"},
        {"one library the dri names lead to", {"libEGL_mesa.so.0", "libgallium-24.2.so", "dri/libdril_dri.so"},
         {{"dri/swrast_dri.so", "dri/libdril_dri.so"}}, "libgallium-24.2.so"},
        {"two versions of that library", {"libEGL_mesa.so.0", "libgallium-24.1.so", "libgallium-24.2.so"}, {}, ""},
    };
    for (const Layout& layout : layouts) {
        const std::string chosen = choose(layout);
        EXPECT_EQ(chosen, layout.expected.empty() ? std::string() : (_folder / layout.expected).string())
            << layout.what;
    }
}

TEST(DriverVendorChoice, IsMesaOnlyWhenNoOtherVendorCouldServeTheDisplay) {
    struct Case {
        const char* what;
        std::set<std::string> loaded;
        std::string expected;
    };
    const Case cases[] = {
        {"Mesa beside the dispatcher", {"/lib/libEGL.so.1", "/lib/libEGL_mesa.so.0", "/lib/libc.so.6"},
         "/lib/libEGL_mesa.so.0"},
        {"another vendor as well", {"/lib/libEGL.so.1", "/lib/libEGL_mesa.so.0", "/lib/libEGL_nvidia.so.0"}, ""},
        {"no vendor yet", {"/lib/libEGL.so.1", "/lib/libc.so.6"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kite::DriverPreload::mesaVendorModule(c.loaded), c.expected) << c.what;
}

}  // namespace
