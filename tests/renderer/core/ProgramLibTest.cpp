/*
 * Checks how shader source is put together from define maps and how linked programs are cached.
 * The first tests call the static text functions of ProgramLib and compare strings. The
 * ProgramLibTest fixture then builds a library with one template, lets a Pass collect its defines
 * into a key and a list of maps, and asks the library for the program of that name, key and maps.
 * Link recorders and log captures have to be in scope before the calls they observe.
 */
#include "RendererTestSupport.h"

#include "renderer/core/Pass.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Program.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

ProgramLib::DefineMap defines(std::initializer_list<std::pair<const std::string, Value>> entries) {
    return ProgramLib::DefineMap(entries);
}

TEST(ProgramLibSourceTest, LaterMapsWinInDefinesAndNumbers) {
    const ProgramLib::DefineMap earlier = defines({{"COUNT", Value(2)}, {"ONLY_EARLY", Value(true)}});
    const ProgramLib::DefineMap later = defines({{"COUNT", Value(3)}, {"SCALE", Value(2.5f)}});
    const ProgramLib::DefineMaps maps = {&earlier, &later};
    // Entries of the later map come first, and its COUNT of 3 hides the earlier 2; ONLY_EARLY
    // follows because the later map lacks it. The float 2.5 is cut to 2, true becomes 1, and an
    // empty line closes the block.
    EXPECT_EQ(ProgramLib::definesText(maps), "#define COUNT 3\n#define SCALE 2\n#define ONLY_EARLY 1\n\n");
    EXPECT_EQ(ProgramLib::replaceMacroNumbers("x[COUNT]", maps), "x[3]");
}

TEST(ProgramLibSourceTest, ALaterNonNumberHidesAnEarlierNumber) {
    const ProgramLib::DefineMap earlier = defines({{"N", Value(4)}});
    const ProgramLib::DefineMap later = defines({{"N", Value(true)}});
    // The latest map that holds N decides, even when its value is no number. The earlier 4 is not
    // used as a fallback and N stays in the text.
    EXPECT_EQ(ProgramLib::replaceMacroNumbers("a[N]", {&earlier, &later}), "a[N]");
}

struct ReplacementCase {
    const char* source;
    const char* expected;
};

class MacroReplacementTest : public ::testing::TestWithParam<ReplacementCase> {};

// Define names are whole identifiers, never patterns: "N" must not touch longer names
// and a name holding pattern characters cannot match anything else.
TEST_P(MacroReplacementTest, ReplacesWholeIdentifiersOnly) {
    // An unsigned value counts as a number too, so A_B becomes 7.
    const ProgramLib::DefineMap map = defines({{"N", Value(3)}, {"A_B", Value(7u)}});
    EXPECT_EQ(ProgramLib::replaceMacroNumbers(GetParam().source, {&map}), GetParam().expected);
}

// A dot ends an identifier, so the N of vNormal.N is replaced, while the N of 2N directly follows
// a digit and stays.
INSTANTIATE_TEST_SUITE_P(Sources, MacroReplacementTest,
                         ::testing::Values(ReplacementCase{"N", "3"}, ReplacementCase{"v[N] + N2 + MAX_N", "v[3] + N2 + MAX_N"},
                                           ReplacementCase{"vNormal.N", "vNormal.3"},
                                           ReplacementCase{"A_B AxB A.B", "7 AxB A.B"},
                                           ReplacementCase{"1e5 + 2N", "1e5 + 2N"}));

TEST(ProgramLibSourceTest, UnrollsRangesWithTheVariableInBraces) {
    const ProgramLib::DefineMap map = defines({{"LIGHTS", Value(3)}});
    const std::string source = "a;\n#pragma for i in range(0, LIGHTS)\nl{i};\n#pragma endFor\nb;";
    // Macro numbers must be replaced first, so that the loop sees range(0, 3). The end is
    // exclusive, which gives bodies for 0, 1 and 2. Each copy keeps the newlines on both sides of
    // the body, hence the blank lines in the result.
    EXPECT_EQ(ProgramLib::unrollLoops(ProgramLib::replaceMacroNumbers(source, {&map})),
              "a;\n\nl0;\n\nl1;\n\nl2;\n\nb;");
}

TEST(ProgramLibSourceTest, EmptyRangeRemovesTheLoopAndALoopBodyEndsAtTheFirstMarker) {
    EXPECT_EQ(ProgramLib::unrollLoops("x#pragma for k in range(2, 2)body#pragma endFor y"), "x y");
    // Blanks inside the parentheses are accepted, and range 1 to 3 yields 1 and 2. The second end
    // marker belongs to no loop and stays as text.
    EXPECT_EQ(ProgramLib::unrollLoops("#pragma for k in range( 1 ,3 ){k}#pragma endFor#pragma endFor"),
              "12#pragma endFor");
    // Without an end marker the loop is left as it was written.
    EXPECT_EQ(ProgramLib::unrollLoops("#pragma for k in range(0, 2) no end"), "#pragma for k in range(0, 2) no end");
}

TEST(ProgramLibSourceTest, HugeBoundsAreReportedNotExpanded) {
    test::CapturedLog log;
    // The upper bound is beyond a 32-bit int, whose largest value is 2147483647, so the loop is
    // dropped whole and an error is logged.
    EXPECT_EQ(ProgramLib::unrollLoops("<#pragma for k in range(0, 99999999999)x#pragma endFor>"), "<>");
    EXPECT_THAT(log.text(), HasSubstr("E/renderer (139): Unroll For Loops Error: begin and end of range must be an int num."));
}

TEST(ProgramLibSourceTest, VersionLineStaysFirst) {
    const ProgramLib::DefineMap map = defines({{"USE_X", Value(true)}});
    // GLSL ES wants the version directive ahead of the code, so the defines go in after that line,
    // even when blanks precede it. A source without the directive starts with the defines.
    const std::string source = ProgramLib::generateSource("  #version 300 es\nvoid main() {}\n", {&map});
    EXPECT_THAT(source, StartsWith("  #version 300 es\n#define USE_X 1\n"));
    EXPECT_THAT(ProgramLib::generateSource("void main() {}", {&map}), StartsWith("#define USE_X 1\n\nvoid main"));
}

const char* const kVertex = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";
// VALUE has no fallback here, so the defines of the pass decide whether this compiles.
const char* const kFragment = R"(
precision mediump float;
void main() { gl_FragColor = vec4(float(VALUE) / 255.0); }
)";

class ProgramLibTest : public test::GfxTest {
protected:
    void SetUp() override {
        test::GfxTest::SetUp();
        std::vector<ProgramLib::Template> templates(1);
        templates[0].name = "plain";
        templates[0].vert = kVertex;
        templates[0].frag = kFragment;
        library = std::make_unique<ProgramLib>(device, templates);
    }
    // The library was built on the fixture's device, so it goes before the base class tears down.
    void TearDown() override {
        library.reset();
        test::GfxTest::TearDown();
    }
    // collectDefines fills both the key and the maps. The maps are a list of pointers, so what
    // they point to has to stay alive until getProgram returns.
    Program* programFor(const Pass& pass) {
        uint64_t key = 0;
        ProgramLib::DefineMaps maps;
        pass.collectDefines(key, maps);
        return library->getProgram(hashName("plain"), key, maps);
    }

    std::unique_ptr<ProgramLib> library;
};

TEST_F(ProgramLibTest, SameNameAndDefinesGiveOneProgramCompiledOnce) {
    Pass first("plain", nullptr);
    first.define("VALUE", Value(1));
    Pass second("plain", nullptr);
    second.define("VALUE", Value(2));
    GLCallRecorder recorder;
    Program* program = programFor(first);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    EXPECT_EQ(programFor(first), program);
    Program* other = programFor(second);
    EXPECT_NE(other, program);
    EXPECT_EQ(programFor(first), program);
    // Four requests for two different VALUE settings link twice; asking for the second program
    // does not push out the first.
    EXPECT_EQ(recorder.countNamed("LinkProgram"), 2u);
}

// Name and value run together spell A12 in both passes, once as A with 12 and once as A1 with 2.
// The hash has to keep the boundary between them, or the two passes would share a program.
TEST_F(ProgramLibTest, DefinesThatSpellTheSameTextGiveDifferentPrograms) {
    Pass a("plain", nullptr);
    a.define("A", Value(12));
    a.define("VALUE", Value(1));
    Pass a1("plain", nullptr);
    a1.define("A1", Value(2));
    a1.define("VALUE", Value(1));
    EXPECT_NE(a.getDefinesHash(), a1.getDefinesHash());
    EXPECT_NE(programFor(a), programFor(a1));
}

TEST_F(ProgramLibTest, UnknownTemplateAndDuplicateDefinition) {
    EXPECT_EQ(library->getProgram(hashName("missing"), 0, {}), nullptr);
    test::CapturedLog log;
    ValueVector none;
    // The text "other" is no valid shader, so the link below would fail if this call replaced the
    // template.
    library->define("plain", "other", "other", none);
    EXPECT_THAT(log.text(), HasSubstr("W/renderer (194): Failed to define shader plain: already exists."));
    Pass pass("plain", nullptr);
    pass.define("VALUE", Value(5));
    Program* program = programFor(pass);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());  // still the first sources
}

// The list is passed by reference and define writes an _offset into its entries, here 1 for A and
// 2 for B, so a caller finds its own list changed.
TEST_F(ProgramLibTest, DefineNumbersTheDefineMapsInPlace) {
    ValueVector list = {Value(ValueMap{{"name", Value("A")}}), Value(ValueMap{{"name", Value("B")}})};
    library->define("numbered", kVertex, kFragment, list);
    EXPECT_EQ(list[0].getMap().at("_offset").toUnsigned(), 1u);
    EXPECT_EQ(list[1].getMap().at("_offset").toUnsigned(), 2u);
}

TEST_F(ProgramLibTest, AFailedLinkIsCachedAndReturned) {
    Pass pass("plain", nullptr);  // VALUE undefined: the fragment shader does not compile
    GLCallRecorder recorder;
    test::CapturedLog log;
    Program* program = programFor(pass);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->isLinked());
    EXPECT_EQ(programFor(pass), program);
    // The second request must not link again. Zero links are accepted as well, since a failed
    // compile may end the build before linking.
    EXPECT_LE(recorder.countNamed("LinkProgram"), 1u);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
