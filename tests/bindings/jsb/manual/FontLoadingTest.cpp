/*
 * Loads fonts through `jsb.loadFont` and follows a font to the places where it must show up: the
 * family name returned to script, the platform's list of families, the map from the game's names
 * to families, and the font the canvas picks. Scripts leave their result in the global `r`, which
 * a second evaluation reads after the error output has been captured. The font loader and
 * fontconfig are shared by the whole process, so tests that expect a font to be absent rely on the
 * fixture's fresh start. A second, parameterized suite checks how the file's path is read out of
 * the source text.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "tests/bindings/jsb/manual/PlatformModuleFixture.h"
#include "bindings/jsb/manual/FontLoader.h"
#include "bindings/jsb/manual/PlatformBindings.h"
#include "text-and-canvas/canvas/CanvasFontLocator.h"

namespace {

// Must equal the family name stored inside the fixture font file, and must not be installed on the
// machine, or the check for its absence would fail.
const char* const kFamily = "Kite Fixture Sans";

// fontconfig keeps every configuration it parsed until FcFini; letting go of ours and
// then of fontconfig after the last test keeps the leak checker's report about our code.
class FontConfigurationTeardown : public testing::Environment {
public:
    // The loader gives up its configuration first, while fontconfig is still up; FcFini then frees
    // what fontconfig itself keeps.
    void TearDown() override {
        kite::FontLoader::getInstance().releaseConfiguration();
        FcFini();
    }
};

// Runs during static initialization, before the tests start, as GoogleTest requires. GoogleTest
// owns the environment and deletes it, so it must not be deleted here.
testing::Environment* const kFontConfigurationTeardown =
    testing::AddGlobalTestEnvironment(new FontConfigurationTeardown);

class FontLoadingTest : public PlatformModuleFixture {
protected:
    // Relative to the working directory, so the tests have to be started from the folder that
    // contains `fixtures`.
    static std::string fixture() { return (std::filesystem::current_path() / "fixtures/KiteFixtureSans.ttf").string(); }

    // Wraps the path as `url('...')` inside a double-quoted script string without escaping, so
    // names and paths must be free of quotes and backslashes.
    static std::string loadFont(const std::string& name, const std::string& path) {
        return eval("jsb.loadFont('" + name + "', \"url('" + path + "')\")");
    }

    static bool isListed(const std::string& family) {
        const auto names = availableFontFamilyNames();
        return std::find(names.begin(), names.end(), family) != names.end();
    }

    // Counts fonts in fontconfig's application set, which holds those added at run time, apart
    // from the system's. The set may be null when nothing was added. Only the first family name of
    // a font is compared, and the string belongs to the pattern, so it is not freed.
    static int applicationFontsOf(const std::string& family) {
        FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
        int count = 0;
        for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch &&
                family == reinterpret_cast<const char*>(name)) {
                ++count;
            }
        }
        return count;
    }

    // The family the canvas would draw a font of the game's family name with.
    static std::string canvasFamily(const std::string& family) {
        // The pattern returned here is the caller's to destroy. An empty result means that no
        // font, or none with a family name, was found.
        FcPattern* font = kite::CanvasFontLocator::locate(family, false);
        FcChar8* name = nullptr;
        std::string found;
        if (font != nullptr && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) {
            // Copied before the pattern is destroyed below, because `name` points into it.
            found = reinterpret_cast<const char*>(name);
        }
        if (font != nullptr) FcPatternDestroy(font);
        return found;
    }
};

TEST_F(FontLoadingTest, AnswersWithTheFamilyTheFileDeclares) {
    // Without this check, the later one could pass because of an installed font and not because of
    // the load.
    ASSERT_FALSE(isListed(kFamily));
    EXPECT_EQ(loadFont("GameFont", fixture()), kFamily);
    EXPECT_TRUE(isListed(kFamily));
    EXPECT_EQ(getFontFamilyNameMap().at("GameFont"), kFamily);
}

TEST_F(FontLoadingTest, TheCanvasFindsTheFontByTheGamesName) {
    loadFont("GameFont", fixture());
    EXPECT_EQ(canvasFamily("GameFont"), kFamily);
}

TEST_F(FontLoadingTest, AKnownNameAnswersWithoutReadingAFile) {
    loadFont("GameFont", fixture());
    // The path does not exist, so an attempt to read it would fail; the answer can come only from
    // what the first load recorded under this name.
    EXPECT_EQ(loadFont("GameFont", "/no/such/font.ttf"), kFamily);
}

// A second name for a file already registered adds an entry to the map but not another font to
// fontconfig, which would otherwise list the family twice.
TEST_F(FontLoadingTest, TheSameFileIsRegisteredOnceUnderEveryName) {
    loadFont("GameFont", fixture());
    EXPECT_EQ(loadFont("OtherName", fixture()), kFamily);
    EXPECT_EQ(applicationFontsOf(kFamily), 1);
    EXPECT_EQ(getFontFamilyNameMap().at("OtherName"), kFamily);
}

TEST_F(FontLoadingTest, SpacesAroundTheQuotedPathAreSkipped) {
    // The argument reads `url(  '  path  ' )`: spaces before the opening quote, inside both quotes
    // and after the closing one are all dropped.
    EXPECT_EQ(eval("jsb.loadFont('GameFont', \"url(  '  " + fixture() + "  ' )\")"), kFamily);
}

TEST_F(FontLoadingTest, ASourceWithoutAUrlFormNamesNoFile) {
    // The empty parentheses show that no path was found. A missing second argument is treated like
    // a source without a url form, and both answer null.
    EXPECT_EQ(stderrOf("var r = jsb.loadFont('GameFont', 'local(Arial)');"), "Font () doesn't exist!");
    EXPECT_EQ(eval("r"), "null");
    EXPECT_EQ(stderrOf("var r = jsb.loadFont('GameFont');"), "Font () doesn't exist!");
    EXPECT_EQ(eval("r"), "null");
    EXPECT_TRUE(getFontFamilyNameMap().empty());
}

TEST_F(FontLoadingTest, AnUnreadableFileFails) {
    const std::string source = "url('/no/such/font.ttf')";
    // Here the message repeats the whole source, url form included, whereas the relative names
    // further down are reported as not existing, with the bare path.
    EXPECT_EQ(stderrOf("var r = jsb.loadFont('GameFont', \"" + source + "\");"), "load font (" + source + ") failed!");
    EXPECT_EQ(eval("r"), "null");
}

TEST_F(FontLoadingTest, AFileThatIsNoFontFailsAndRegistersNothing) {
    const std::string path = (std::filesystem::temp_directory_path() / "kite-not-a-font.ttf").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script asks for the file.
    std::ofstream(path) << "this is not a font";
    const std::string output = stderrOf("var r = jsb.loadFont('GameFont', \"url('" + path + "')\");");
    std::remove(path.c_str());
    // Finding the text at position 0 means that the output starts with it; the rest of the message
    // is left open.
    EXPECT_EQ(output.rfind("Failed to load font: ", 0), 0u) << output;
    EXPECT_EQ(eval("r"), "null");
    EXPECT_FALSE(kite::FontLoader::getInstance().isRegistered(path));
    EXPECT_TRUE(getFontFamilyNameMap().empty());
}

struct SourceCase {
    const char* name;
    // An expression rather than plain text, so that the long cases can be built in script with
    // `repeat`.
    const char* source;  // a script expression
    const char* path;    // the file the source names, "" for none
};

// Lets GoogleTest describe a failing row by its name instead of by the raw bytes of its pointers.
std::ostream& operator<<(std::ostream& os, const SourceCase& c) {
    return os << c.name;
}

// The source is script text: long ones, closed or not, are read without exhausting the
// stack, and the ordinary forms still name the files they did.
class FontSourceTest : public PlatformModuleFixture, public testing::WithParamInterface<SourceCase> {};

// None of the named files exists, so the message about the missing file reveals which path was
// read from the source.
TEST_P(FontSourceTest, NamesTheFileOfTheFirstUrlForm) {
    const std::string output = stderrOf(std::string("var r = jsb.loadFont('GameFont', ") + GetParam().source + ");");
    EXPECT_EQ(output, std::string("Font (") + GetParam().path + ") doesn't exist!");
    EXPECT_EQ(eval("r"), "null");
}

// A quote ends the path only when a closing parenthesis follows, spaces aside: `url('it's.ttf')`
// gives `it's.ttf`. Spaces and tabs at the ends are dropped and inner ones stay, so `  a b.ttf \t`
// becomes `a b.ttf`. A line break inside the quotes, missing quotes or a missing end give no path.
INSTANTIATE_TEST_SUITE_P(Sources, FontSourceTest, testing::Values(
    SourceCase{"plain", "\"url('a.ttf')\"", "a.ttf"},
    SourceCase{"spaced", "\"url(  '  a b.ttf \t' ) \"", "a b.ttf"},
    SourceCase{"second form after a local one", "\"local(x), url('b.ttf') format('truetype')\"", "b.ttf"},
    SourceCase{"first of two forms", "\"url('a.ttf'), url('b.ttf')\"", "a.ttf"},
    SourceCase{"quote inside the path", "\"url('it's.ttf')\"", "it's.ttf"},
    SourceCase{"path across a line break", "\"url('a\\nb.ttf')\"", ""},
    SourceCase{"no quote", "\"url(a.ttf)\"", ""},
    SourceCase{"100,000 spaces before the path", "\"url('\" + ' '.repeat(100000) + \"a')\"", "a"},
    SourceCase{"100,000 spaces after the path", "\"url('a\" + ' '.repeat(100000) + \"' )\"", "a"},
    SourceCase{"unclosed 100,000 characters", "\"url('\" + 'a'.repeat(100000)", ""},
    SourceCase{"unclosed, 20,000 forms", "\"url('\".repeat(20000)", ""}));

TEST_F(FontLoadingTest, NoArgumentsIsAnError) {
    const std::string output = stderrOf("var r = jsb.loadFont();");
    EXPECT_NE(output.find("wrong number of arguments: 0, was expecting 1"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to invoke JSB_loadFont"), std::string::npos) << output;
    // A wrong call leaves `undefined`, unlike a font that could not be loaded, which gives null.
    EXPECT_EQ(eval("r"), "undefined");
}

TEST_F(FontLoadingTest, AfterARestartTheFontIsGoneUntilLoadedAgain) {
    loadFont("GameFont", fixture());
    // A restart must clear all three places: the list of families, the map of names and the fonts
    // the canvas can find.
    restartEngine();
    EXPECT_FALSE(isListed(kFamily));
    EXPECT_TRUE(getFontFamilyNameMap().empty());
    EXPECT_NE(canvasFamily("GameFont"), kFamily);
    // Loading again has to work fully: a loader that still took the file for registered would
    // answer without giving the canvas its font back.
    EXPECT_EQ(loadFont("GameFont", fixture()), kFamily);
    EXPECT_EQ(canvasFamily("GameFont"), kFamily);
}

}  // namespace
