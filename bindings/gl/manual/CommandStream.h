#pragma once

// "_flushCommands": a batch of GL calls that script packed into one array of 32-bit
// floats, record after record, opcode first. The records are a table of opcode, call and
// argument kinds (CommandStream.cpp); the dispatch is generated from it.

#include <GLES3/gl3.h>

#include <cstddef>

namespace se {
class Object;
}

namespace kite {
namespace bindings {
namespace webgl {

// Runs the first count elements of the stream. GL_NO_ERROR once every record ran;
// otherwise the code of the record that stopped it, whose records before it stay
// executed. available is how many elements the array really holds: no record is read
// past it, while one that starts before count runs whole.
GLenum runCommandStream(const float* data, size_t count, size_t available);

// Defines "_flushCommands" on the `gl` object.
void defineFlushCommands(se::Object* gl);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
