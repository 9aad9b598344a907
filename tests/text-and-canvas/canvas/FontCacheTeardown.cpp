#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// fontconfig keeps its configuration and cairo its font caches until told to let go;
// releasing them after the last test keeps the leak checker's report about our code.
class FontCacheTeardown : public testing::Environment {
public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

testing::Environment* const kFontCacheTeardown = testing::AddGlobalTestEnvironment(new FontCacheTeardown);

}  // namespace
