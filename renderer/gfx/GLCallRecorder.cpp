/*
 * Swaps the entries of the global gl table for thunks that write down each call and then pass it
 * on. The constructor saves the table and installs the thunks; the destructor puts the saved table
 * back. The thunks find their recorder through _current, so it must be set for as long as they are
 * installed.
 */
#include "renderer/gfx/GLCallRecorder.h"

namespace kite {
namespace renderer {

GLCallRecorder* GLCallRecorder::_current = nullptr;

namespace {

// The text is added before the call is forwarded, so names that GL writes through a pointer, as in
// GenBuffers, are not in it. Returning the forwarded call also works for void functions.
#define KITE_GL_RECORDING_THUNK(ret, name, params, args)                                  \
    ret GL_APIENTRY recorded##name params {                                               \
        GLCallRecorder* recorder = GLCallRecorder::current();                             \
        recorder->add(#name + GLCallRecorder::formatArguments args);                      \
        return recorder->forwarded().name args;                                           \
    }
KITE_GL_FUNCTIONS(KITE_GL_RECORDING_THUNK)
#undef KITE_GL_RECORDING_THUNK

}  // namespace

// _forwarded copies gl before the body overwrites it; a copy taken afterwards would hold the
// thunks, and each would call itself without end.
GLCallRecorder::GLCallRecorder() : _forwarded(gl) {
    _current = this;
#define KITE_GL_INSTALL_THUNK(ret, name, params, args) gl.name = &recorded##name;
    KITE_GL_FUNCTIONS(KITE_GL_INSTALL_THUNK)
#undef KITE_GL_INSTALL_THUNK
}

GLCallRecorder::~GLCallRecorder() {
    // Assigning the whole table also drops any entry that was swapped while the recorder lived.
    gl = _forwarded;
    _current = nullptr;
}

std::vector<std::string> GLCallRecorder::callsNamed(const std::string& name) const {
    std::vector<std::string> found;
    // The bracket ends the name, so "Uniform1f" finds "Uniform1f(2, 0.5)" but not "Uniform1fv(2,
    // 1, *)".
    const std::string prefix = name + "(";
    for (const std::string& call : _calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

}  // namespace renderer
}  // namespace kite
