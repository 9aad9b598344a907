// The hand-written `gfx` members: those that take options objects, uniform values, typed
// arrays and vertex-element descriptions, one table per class in registration order.
#include "bindings/gfx/manual/jsb_gfx_manual.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/gfx/manual/BufferArguments.h"
#include "bindings/gfx/manual/BufferOperations.h"
#include "bindings/gfx/manual/DeviceOperations.h"
#include "bindings/gfx/manual/GfxModule.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

namespace {

namespace kb = kite::bindings;
using kb::GfxModule;
using namespace kite::renderer;

// The one table here that makes a class of its own: it carries a constructor and a finalizer and
// goes to registerClass, while the tables below only add members to classes that already exist.
constexpr auto kVertexFormatNative =
    kb::bindClass<GfxModule, VertexFormat>("VertexFormatNative", kb::madeBy<&kb::makeVertexFormat>, kb::finalizer)
        .rows();

// Neither row declares argument kinds with args, unlike the init and update rows of the buffer
// tables; which arguments are accepted is a matter for the two functions named here.
constexpr auto kDeviceMembers = kb::membersOf<GfxModule, DeviceGraphics>().rows(
    kb::method("clear", "clear", &kb::clearWithOptions),
    kb::method("setUniform", "setUniform", &kb::setUniformFromScript));

// The device, format, usage and count of `init` are taken as they come (what does not
// convert is null or 0); the format and the data are checked.
constexpr auto kVertexBufferMembers = kb::membersOf<GfxModule, VertexBuffer>().rows(
    kb::method("init", "init", &kb::initVertexBuffer)
        .args<kb::LenientNative<DeviceGraphics>, kb::VertexFormatArg, kb::AnyUint16, kb::OptionalTypedArray,
              kb::LenientUint32>(),
    kb::method("update", "update", &kb::updateVertexBuffer).args<kb::FieldValue, kb::TypedArrayArg<1>>(),
    kb::property("_format", "Format", nullptr, &VertexBuffer::setFormat).convert<kb::FormatHolderArg>(),
    kb::property("_usage", "Usage", &VertexBuffer::getUsage, &VertexBuffer::setUsage).convert<kb::FieldValue>(),
    kb::property("_bytes", "Bytes", &VertexBuffer::getBytes, nullptr),
    kb::property("_numVertices", "NumVertices", &VertexBuffer::getCount, &VertexBuffer::setCount)
        .convert<kb::FieldValue>(),
    kb::method("self", "self", &kb::vertexBufferIdentity).anyCount());

// Follows the vertex buffer table, but "_format" can be read here as well as set, and
// "_bytesPerIndex" is added. A nullptr in place of a setter, as for "_bytes", makes the property
// read-only. The kinds listed in args are matched by position: device, index format, usage, data,
// count.
constexpr auto kIndexBufferMembers = kb::membersOf<GfxModule, IndexBuffer>().rows(
    kb::method("init", "init", &kb::initIndexBuffer)
        .args<kb::LenientNative<DeviceGraphics>, kb::IndexFormatArg, kb::AnyUint16, kb::OptionalTypedArray,
              kb::LenientUint32>(),
    kb::method("update", "update", &kb::updateIndexBuffer).args<kb::FieldValue, kb::TypedArrayArg<1>>(),
    kb::property("_format", "Format", &IndexBuffer::getFormat, &IndexBuffer::setFormat).convert<kb::IndexFormatField>(),
    kb::property("_usage", "Usage", &IndexBuffer::getUsage, &IndexBuffer::setUsage).convert<kb::FieldValue>(),
    kb::property("_bytesPerIndex", "BytesPerIndex", &IndexBuffer::getBytesPerIndex, &IndexBuffer::setBytesPerIndex)
        .convert<kb::FieldValue>(),
    kb::property("_bytes", "Bytes", &IndexBuffer::getBytes, nullptr),
    kb::property("_numIndices", "NumIndices", &IndexBuffer::getCount, &IndexBuffer::setCount)
        .convert<kb::FieldValue>(),
    kb::method("self", "self", &kb::indexBufferIdentity).anyCount());

// The kinds go by position, so the three kb::Std entries cover the arguments before the options,
// and a new argument needs its kind at the same place.
constexpr auto kFrameBufferMembers = kb::membersOf<GfxModule, FrameBuffer>().rows(
    kb::method("init", "init", &kb::initFrameBuffer).args<kb::Std, kb::Std, kb::Std, kb::FrameBufferOptionsArg>());

}  // namespace

bool registerGfxManualBindings(se::Object* global) {
    // Declared at function scope so that whatever namespaceObject puts in it lasts as long as the
    // raw gfx pointer is in use.
    se::Value holder;
    se::Object* gfx = kb::namespaceObject(global, GfxModule::name, &holder);
    // With no namespace object nothing is registered, yet the answer is still true, as it is at
    // the end.
    if (gfx == nullptr) return true;
    // Only this call needs gfx, as the place for the new class; the addMembers calls find their
    // targets through the class named in each table.
    kb::registerClass<kVertexFormatNative>(gfx);
    kb::addMembers<kDeviceMembers>();
    kb::addMembers<kVertexBufferMembers>();
    kb::addMembers<kIndexBufferMembers>();
    kb::addMembers<kFrameBufferMembers>();
    // Drops a script exception left pending by the steps above, so that it does not surface in
    // unrelated script later.
    se::ScriptEngine::getInstance()->clearException();
    return true;
}
