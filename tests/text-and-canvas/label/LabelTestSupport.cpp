/*
 * Supplies the label tests with font paths fixed at build time, a default layout record and
 * scratch directories for files they copy.
 */
#include "LabelTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kite {
namespace test {

const char* const kFontDirectory = KITE_TEST_FONT_DIR;
const char* const kSansPath = KITE_TEST_FONT_DIR "DejaVuSans.ttf";
const char* const kSerifPath = KITE_TEST_FONT_DIR "DejaVuSerif.ttf";

LabelLayoutInfo defaultLayoutInfo() {
    LabelLayoutInfo info{};
    info.anchorX = info.anchorY = 0.5f;
    info.shadowBlur = -1;
    info.valign = 1;
    info.halign = 1;
    return info;
}

std::string scratchDirectory(const std::string& name) {
    // Font bytes stay cached by path for the whole process, so a repeated test gets a
    // path of its own.
    static int made = 0;
    const char* root = getenv("KITE_BINARY_DIR");
    // Two calls with "a" give label-scratch/a-1/ and label-scratch/a-2/.
    std::filesystem::path path = std::filesystem::path(root != nullptr ? root : "/tmp") / "label-scratch" /
                                 (name + "-" + std::to_string(++made));
    std::error_code ignored;
    // The counter restarts with each process, so an earlier run may have left files under the same
    // number.
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    // The closing slash lets callers append a file name directly.
    return path.string() + "/";
}

bool copyFile(const std::string& from, const std::string& to) {
    // With an error code the copy reports failure as false and does not throw a filesystem error.
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace test
}  // namespace kite
