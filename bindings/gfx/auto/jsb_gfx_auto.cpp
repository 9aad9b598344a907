// The `gfx` namespace: the graphics device, its GPU resources and shader programs, one
// table per script class in registration order. Rows name the script name, the native
// operation where it differs, and conversions other than the standard ones.
#include "bindings/gfx/auto/jsb_gfx_auto.h"

#include "bindings/core/ClassBinding.h"
#include "bindings/gfx/manual/DeviceScriptObject.h"
#include "bindings/gfx/manual/GfxConversions.h"
#include "bindings/gfx/manual/GfxModule.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/GraphicsHandle.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/RenderTarget.h"
#include "renderer/gfx/Texture.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/gfx/VertexBuffer.h"

namespace {

namespace kb = kite::bindings;
using kb::GfxModule;
using namespace kite::renderer;

// Script `new GraphicsHandle()` makes a bare handle; the device layer only lets its
// subclasses make one.
class ScriptGraphicsHandle final : public GraphicsHandle {};

// Root of the resource tables: RenderTarget, VertexBuffer, Program, IndexBuffer and FrameBuffer
// name GraphicsHandle as their parent, so getHandle is listed once here and not again in theirs.
// The constructor is given the local subclass, while the table itself stays bound to
// GraphicsHandle.
constexpr auto kGraphicsHandle = kb::bindClass<GfxModule, GraphicsHandle>(
    "GraphicsHandle", kb::constructor<ScriptGraphicsHandle>, kb::finalizer)
    .rows(kb::method("getHandle", &GraphicsHandle::getHandle));

// Adds no functions of its own; it is the link between GraphicsHandle and the classes RenderBuffer
// and Texture. With no constructor, script cannot make one directly and has to go through a more
// specific class. Frame-buffer attachments are read as this native type.
constexpr auto kRenderTarget =
    kb::bindClass<GfxModule, RenderTarget, GraphicsHandle>("RenderTarget", kb::noConstructor, kb::finalizer).rows();

// The second argument of init and create goes through AsInt32 in place of the standard conversion,
// so the two entry points read it alike and should be changed together. The result of create is
// handed over as a new object, unlike the device's getInstance, which answers the shared one.
constexpr auto kRenderBuffer = kb::bindClass<GfxModule, RenderBuffer, RenderTarget>(
    "RenderBuffer", kb::constructor<>, kb::finalizer)
    .rows(kb::method("init", &RenderBuffer::init).args<kb::Std, kb::AsInt32>(),
          kb::method("update", &RenderBuffer::update),
          kb::staticFunction("create", &RenderBuffer::create).args<kb::Std, kb::AsInt32>().result<kb::AsNewObject>());

// The rows leave out init and update: those need checks on the typed array and are native
// operations in BufferOperations, added to this prototype by the hand-written callback. A row
// added here under one of those names would compete with it. destroy is separate from the
// finalizer, so script can call it while its object is still alive.
constexpr auto kVertexBuffer = kb::bindClass<GfxModule, VertexBuffer, GraphicsHandle>(
    "VertexBuffer", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getUsage", &VertexBuffer::getUsage),
          kb::method("setCount", &VertexBuffer::setCount),
          kb::method("destroy", &VertexBuffer::destroy),
          kb::method("setUsage", &VertexBuffer::setUsage),
          kb::method("getCount", &VertexBuffer::getCount),
          kb::method("getBytes", &VertexBuffer::getBytes));

// Enumerations are 16-bit parameters of the device: the low 16 bits of the signed 32-bit
// conversion, which is the standard 16-bit conversion.
constexpr auto kDevice = kb::bindClass<GfxModule, DeviceGraphics>("Device", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("setBlendFuncSep", "setBlendFuncSeparate", &DeviceGraphics::setBlendFuncSeparate),
          kb::method("enableBlend", &DeviceGraphics::enableBlend),
          kb::method("setPrimitiveType", &DeviceGraphics::setPrimitiveType),
          kb::method("setBlendEqSep", "setBlendEquationSeparate", &DeviceGraphics::setBlendEquationSeparate),
          kb::method("setIndexBuffer", &DeviceGraphics::setIndexBuffer),
          kb::method("setProgram", &DeviceGraphics::setProgram),
          kb::method("setFrameBuffer", &DeviceGraphics::setFrameBuffer),
          kb::method("setStencilFunc", &DeviceGraphics::setStencilFunc),
          kb::overloads("setBlendColor", "setBlendColor")
              .of(kb::form(kb::pick<void(uint32_t)>(&DeviceGraphics::setBlendColor)),
                  kb::form(kb::pick<void(uint8_t, uint8_t, uint8_t, uint8_t)>(&DeviceGraphics::setBlendColor))),
          kb::method("setScissor", &DeviceGraphics::setScissor),
          kb::method("setVertexBuffer", &DeviceGraphics::setVertexBuffer).defaults<2>(0),
          kb::method("enableDepthWrite", &DeviceGraphics::enableDepthWrite),
          kb::method("getCapacity", "getCapacity", &kb::answerNoCapacity),
          kb::method("setStencilOpBack", &DeviceGraphics::setStencilOpBack),
          kb::method("setViewport", &DeviceGraphics::setViewport),
          // A negative base or count names no vertices: refused rather than wrapped.
          kb::method("draw", &DeviceGraphics::draw).args<kb::AsCount, kb::AsCount>(),
          kb::method("setDepthFunc", &DeviceGraphics::setDepthFunc),
          kb::method("enableDepthTest", &DeviceGraphics::enableDepthTest),
          kb::method("resetDrawCalls", &DeviceGraphics::resetDrawCalls),
          kb::method("getDrawCalls", &DeviceGraphics::getDrawCalls).result<kb::AsUint32>(),
          kb::method("setBlendEquation", &DeviceGraphics::setBlendEquation),
          kb::method("setStencilFuncFront", &DeviceGraphics::setStencilFuncFront),
          kb::method("setStencilOpFront", &DeviceGraphics::setStencilOpFront),
          kb::method("setStencilFuncBack", &DeviceGraphics::setStencilFuncBack),
          kb::method("setBlendFunc", &DeviceGraphics::setBlendFunc),
          kb::method("setCullMode", &DeviceGraphics::setCullMode),
          kb::method("setStencilOp", &DeviceGraphics::setStencilOp),
          kb::method("enableStencilTest", &DeviceGraphics::enableStencilTest),
          kb::staticFunction("destroy", "destroy", &kb::destroyDeviceFromScript),
          kb::staticFunction("getInstance", &DeviceGraphics::getInstance).result<kb::AsSingletonObject>());

// Script cannot construct a Texture; Texture2D, which names it as parent, is the constructible
// class. Both sizes leave through AsInt16, where the FrameBuffer rows of the same names use the
// standard result conversion.
constexpr auto kTexture = kb::bindClass<GfxModule, Texture, RenderTarget>("Texture", kb::noConstructor, kb::finalizer)
    .rows(kb::method("getWidth", &Texture::getWidth).result<kb::AsInt16>(),
          kb::method("setAlphaAtlas", &Texture::setAlphaAtlas),
          kb::method("getHeight", &Texture::getHeight).result<kb::AsInt16>(),
          kb::method("isAlphaAtlas", &Texture::isAlphaAtlas),
          kb::method("getTarget", &Texture::getTarget));

// init and link are separate rows and the table ties neither to the other, so script makes both
// calls itself. The finished object is what the setProgram row of Device takes, and getHandle
// comes from the parent table.
constexpr auto kProgram = kb::bindClass<GfxModule, Program, GraphicsHandle>("Program", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getID", &Program::getID),
          kb::method("init", &Program::init),
          kb::method("link", &Program::link));

// Two rows carry two names: script calls updateNative and updateSubImageNative, while the second
// name, update or updateSubImage, is the native operation. Renaming the first changes what script
// sees. The option records are converted by the StdArg specialisations of GfxConversions.h, so
// that include is needed although nothing here mentions it; there an image option starts at 4 by 4
// before script's values are read.
constexpr auto kTexture2D = kb::bindClass<GfxModule, Texture2D, Texture>("Texture2D", kb::constructor<>, kb::finalizer)
    .rows(kb::method("updateImage", &Texture2D::updateImage),
          kb::method("init", &Texture2D::init),
          kb::method("updateSubImageNative", "updateSubImage", &Texture2D::updateSubImage),
          kb::method("updateNative", "update", &Texture2D::update));

// Follows the VertexBuffer table, with setFormat and setBytesPerIndex added for the index type.
// Here too init and update are missing from the rows, because BufferOperations supplies them with
// a check of the data length against the format.
constexpr auto kIndexBuffer = kb::bindClass<GfxModule, IndexBuffer, GraphicsHandle>(
    "IndexBuffer", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getUsage", &IndexBuffer::getUsage),
          kb::method("setFormat", &IndexBuffer::setFormat),
          kb::method("setCount", &IndexBuffer::setCount),
          kb::method("destroy", &IndexBuffer::destroy),
          kb::method("setUsage", &IndexBuffer::setUsage),
          kb::method("getCount", &IndexBuffer::getCount),
          kb::method("setBytesPerIndex", &IndexBuffer::setBytesPerIndex),
          kb::method("getBytes", &IndexBuffer::getBytes));

// init is not a row here: it takes an options object and is carried out by initFrameBuffer in
// DeviceOperations. The rows that remain need no conversion beyond the standard ones.
constexpr auto kFrameBuffer = kb::bindClass<GfxModule, FrameBuffer, GraphicsHandle>(
    "FrameBuffer", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getHeight", &FrameBuffer::getHeight),
          kb::method("getWidth", &FrameBuffer::getWidth),
          kb::method("destroy", &FrameBuffer::destroy));

}  // namespace

// Sets up the device's cleanup first and then installs the classes on the given global object; the
// answer is that of registerModule, passed on unchanged.
bool registerGfxModule(se::Object* global) {
    // The Device table has no finalizer, so collecting the script object would not give back the
    // device's reference. The hook does this before the engine cleans up, while the pairing can
    // still be looked up.
    kb::releaseDeviceObjectAtCleanup();
    // Parents stand before their children: GraphicsHandle before RenderTarget, RenderTarget before
    // RenderBuffer and Texture, Texture before Texture2D. Keep that order when adding a table. The
    // tables are template arguments, which is why each has to be a constexpr object.
    return kb::registerModule<GfxModule, kGraphicsHandle, kRenderTarget, kRenderBuffer, kVertexBuffer, kDevice,
                              kTexture, kProgram, kTexture2D, kIndexBuffer, kFrameBuffer>(global);
}
