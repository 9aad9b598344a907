/*
 * Checks how shader programs are linked, how their attributes and uniforms are read back, and
 * which GL call a uniform value turns into. A test builds a program from GLSL source on the
 * fixture's device, runs one step, and compares the result with recorded GL calls or captured log
 * text. The recorder or log is created just before that step, so that set-up calls do not end up
 * in the counts. The parameterised part runs one body over a table that covers each uniform the
 * two shaders below declare.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/NameHash.h"
#include "tests/support/GpuRequirement.h"

#include <gmock/gmock.h>

#include <cstring>

namespace kite {
namespace renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Both inputs and both uniforms feed the outputs, because a GLSL linker may drop what is unused
// and the lookups by name would then fail. The text starts right after the opening bracket since
// #version has to come first.
const char* const kVertex300 = R"(#version 300 es
in vec2 a_position;
in vec4 a_color;
uniform mat4 u_matrix;
uniform mat2x3 u_shape;
out vec4 v_color;
void main() {
    v_color = a_color + vec4(u_shape[0], 0.0);
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
}
)";

// As in the vertex stage, each uniform has to affect the output to stay active. Indexing u_colors
// with a run-time value keeps the whole array alive; with a constant index of 0, GL could report a
// size smaller than 4.
const char* const kFragment300 = R"(#version 300 es
precision mediump float;
uniform vec4 u_colors[4];
uniform sampler2D u_texture;
uniform highp uvec2 u_flags;
uniform highp uint u_count;
uniform float u_scale;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color * u_colors[int(u_count)] * texture(u_texture, vec2(u_scale)) + vec4(u_flags.xyxy);
}
)";

class ProgramTest : public test::GfxTest {
protected:
    // Searches the uniforms by exact name. The result refers into the program's own list, so the
    // program has to outlive it.
    const Program::Uniform& uniform(const Program& program, const char* name) {
        for (const Program::Uniform& u : program.getUniforms()) {
            if (u.name == name) return u;
        }
        // An ASSERT macro cannot be used in a function that returns a value, so a miss is recorded
        // as a failure and the test goes on with an empty uniform.
        ADD_FAILURE() << "no uniform " << name;
        static const Program::Uniform none;
        return none;
    }
};

TEST_F(ProgramTest, LinkRecordsAttributesAndUniforms) {
    Program* program = test::makeProgram(device, kVertex300, kFragment300);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getHandle(), 0u);
    std::vector<std::string> attributes;
    for (const Program::Attribute& a : program->getAttributes()) {
        attributes.push_back(a.name);
        EXPECT_EQ(a.hashName, hashName(a.name));
        // The linker picks the locations, so the expected one is asked from GL instead of being
        // written down.
        EXPECT_EQ(a.location, glGetAttribLocation(program->getHandle(), a.name.c_str()));
    }
    EXPECT_THAT(attributes, ::testing::UnorderedElementsAre("a_position", "a_color"));
    // GL reports an array as "u_colors[0]"; finding it under the plain name shows that the suffix
    // is dropped before the name is stored and hashed.
    const Program::Uniform& colors = uniform(*program, "u_colors");
    EXPECT_EQ(colors.size, 4);
    EXPECT_EQ(colors.hashName, hashName("u_colors"));
    EXPECT_EQ(colors.type, static_cast<uint32_t>(GL_FLOAT_VEC4));
    // A uniform that is not an array has size -1, which tells it apart from an array of one.
    EXPECT_EQ(uniform(*program, "u_matrix").size, -1);
}

TEST_F(ProgramTest, IdsComeFromOneCounter) {
    Program first, second;
    first.init(device, "", "");
    second.init(device, "", "");
    // The difference is compared, not the value, since programs made by earlier tests may have
    // moved the counter on.
    EXPECT_EQ(second.getID(), first.getID() + 1);
}

struct CommitCase {
    const char* name;
    const char* uniformName;
    // Written as floats in each row, and converted to int32_t by the test body when elementType
    // asks for integers.
    std::vector<float> values;  // as many as the data holds
    uint8_t elementType;
    // Counts whole uniform values, not floats: 24 floats for a vec4 array are 6. It may exceed
    // what the uniform or the data holds.
    int32_t valueCount;
    const char* call;   // the one GL call made
    const char* after;  // what follows the location in it, up to the data pointer
};

class UniformCommit : public ProgramTest, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(UniformCommit, SendsTheRightCallAndCount) {
    const CommitCase& c = GetParam();
    Program* program = test::makeProgram(device, kVertex300, kFragment300);
    ASSERT_NE(program, nullptr);
    // glUniform calls act on the current program, so it has to be bound before setUniform, and
    // before the recorder starts so that one call is left to count.
    gl.UseProgram(program->getHandle());
    const Program::Uniform& u = uniform(*program, c.uniformName);
    // Floats and int32_t are both four bytes wide, so one size fits either element type.
    std::vector<uint8_t> data(c.values.size() * 4);
    if (c.elementType == kUniformElementInt) {
        for (size_t i = 0; i < c.values.size(); ++i) {
            const int32_t value = static_cast<int32_t>(c.values[i]);
            memcpy(&data[i * 4], &value, 4);
        }
    } else {
        memcpy(data.data(), c.values.data(), data.size());
    }
    GLCallRecorder recorder;
    u.setUniform(data.data(), static_cast<uint32_t>(data.size()), c.elementType, c.valueCount);
    // With location 5, the first row expects text starting "Uniform4fv(5, 4,". The data pointer
    // after it differs from run to run and is left out.
    const std::string expected = std::string(c.call) + "(" + std::to_string(u.location) + c.after;
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_THAT(recorder.calls()[0], StartsWith(expected));
    // The recorder shows which call was made; the error state shows that GL accepted it for the
    // uniform's declared type.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Counts are cut to the smallest limit: 24 floats make 6 vec4 but the array has 4, 48 floats make
// 3 matrices but the uniform is one, and 8 floats make 2 vec4 although 4 are claimed. The names
// become test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, UniformCommit,
    ::testing::Values(
        CommitCase{"array_takes_at_most_its_size", "u_colors", std::vector<float>(24, 1.0f), 0, 6, "Uniform4fv", ", 4,"},
        CommitCase{"array_takes_fewer_values", "u_colors", std::vector<float>(8, 1.0f), 0, 2, "Uniform4fv", ", 2,"},
        CommitCase{"single_matrix_sends_one", "u_matrix", std::vector<float>(48, 1.0f), 0, 3,
                   "UniformMatrix4fv", ", 1, 0,"},
        CommitCase{"sampler_truncates_floats", "u_texture", {2.7f}, 0, 1, "Uniform1i", ", 2)"},
        CommitCase{"sampler_reads_ints", "u_texture", {3.0f}, 1, 1, "Uniform1i", ", 3)"},
        CommitCase{"float_scalar", "u_scale", {0.5f}, 0, 1, "Uniform1f", ", 0.5)"},
        CommitCase{"gles3_unsigned", "u_count", {2.0f}, 1, 1, "Uniform1ui", ", 2)"},
        CommitCase{"gles3_unsigned_vector", "u_flags", {1.0f, 2.0f}, 1, 1, "Uniform2uiv", ", 1,"},
        CommitCase{"gles3_oblong_matrix", "u_shape", std::vector<float>(6, 1.0f), 0, 1,
                   "UniformMatrix2x3fv", ", 1, 0,"},
        // A value stored with fewer bytes than the uniform needs is never over-read.
        CommitCase{"short_data_sends_what_it_holds", "u_colors", std::vector<float>(8, 1.0f), 0, 4,
                   "Uniform4fv", ", 2,"}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return info.param.name; });

TEST_F(ProgramTest, DataTooShortForOneElementSendsNothing) {
    Program* program = test::makeProgram(device, kVertex300, kFragment300);
    ASSERT_NE(program, nullptr);
    const float four[4] = {1, 2, 3, 4};
    GLCallRecorder recorder;
    // A mat4 needs 64 bytes and only 16 are given, so not even one element is whole.
    uniform(*program, "u_matrix").setUniform(four, sizeof(four), kUniformElementFloat, 1);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(ProgramTest, LinkingTwiceLinksOnce) {
    Program program;
    program.init(device, test::kColorVertexShader, test::kColorFragmentShader);
    GLCallRecorder recorder;
    program.link();
    program.link();
    EXPECT_EQ(recorder.countNamed("LinkProgram"), 1u);
    EXPECT_TRUE(program.isLinked());
}

TEST_F(ProgramTest, CompileFailureLogsSourceAndLogAndCleansUp) {
    const char* broken = "void main() { this is not glsl; }\n";
    Program program;
    program.init(device, test::kColorVertexShader, broken);
    test::CapturedLog log;
    GLCallRecorder recorder;
    program.link();
    // The source is logged unchanged, so its own newline is followed by a second one. The
    // compiler's message differs between drivers, which is why only the word "error" is looked for
    // in it.
    EXPECT_THAT(log.text(), StartsWith(std::string("E/renderer (86): ERROR: Failed to compile shader:\n") + broken +
                                       "\nE/renderer (89): "));
    EXPECT_THAT(log.text(), HasSubstr("error"));
    EXPECT_EQ(program.getHandle(), 0u);
    EXPECT_FALSE(program.isLinked());
    EXPECT_EQ(recorder.countNamed("DeleteShader"), 2u);  // the vertex shader and the broken one
    EXPECT_EQ(recorder.countNamed("CreateProgram"), 0u);
}

TEST_F(ProgramTest, LinkFailureLogsTheProgramAndCanBeRetried) {
    // Compiles, but the fragment stage reads a varying the vertex stage never writes.
    const char* mismatched = R"(
precision mediump float;
varying vec3 v_missing;
void main() { gl_FragColor = vec4(v_missing, 1.0); }
)";
    Program program;
    program.init(device, "attribute vec2 a; void main() { gl_Position = vec4(a, 0.0, 1.0); }", mismatched);
    test::CapturedLog log;
    GLCallRecorder recorder;
    program.link();
    const std::string created = recorder.callsNamed("LinkProgram").at(0);
    // Cuts the program name out of the recorded call: "LinkProgram(7)" gives "7". The handle is
    // already 0 after the failure, so it cannot be read from there.
    const std::string name = created.substr(created.find('(') + 1, created.find(')') - created.find('(') - 1);
    EXPECT_THAT(log.text(), StartsWith("E/renderer (293): ERROR: Failed to link program: " + name +
                                       "\nE/renderer (295): "));
    EXPECT_EQ(program.getHandle(), 0u);
    EXPECT_FALSE(program.isLinked());
    test::CapturedLog retryLog;
    program.link();
    // The recorder spans both attempts, so 2 means that the failed link did not block the second.
    EXPECT_EQ(recorder.countNamed("LinkProgram"), 2u);
}

TEST_F(ProgramTest, UniformsOfTypesThatCannotBeSetAreRefused) {
    const char* withImage = R"(#version 310 es
precision mediump float;
layout(binding = 0, rgba8) uniform readonly highp image2D u_image;
uniform float u_scale;
out vec4 fragColor;
void main() { fragColor = imageLoad(u_image, ivec2(0)) * u_scale; }
)";
    const char* vertex = "#version 310 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    Program program;
    program.init(device, vertex, withImage);
    test::CapturedLog log;
    program.link();
    // OpenGL ES 3.1 allows zero image uniforms in fragment shaders, so a failed link here says
    // nothing about the renderer.
    KITE_REQUIRE_GPU(program.isLinked(), "this GL has no image uniforms in fragment shaders");
    EXPECT_THAT(log.text(), HasSubstr("W/renderer (380): Unsupported uniform type 0x904d: u_image, it can not be set"));
    std::vector<std::string> names;
    for (const Program::Uniform& u : program.getUniforms()) names.push_back(u.name);
    // Both uniforms are used by the shader, so the image is missing because it was refused, and
    // refusing it does not fail the link.
    EXPECT_THAT(names, ElementsAre("u_scale"));
}

}  // namespace
}  // namespace renderer
}  // namespace kite
