// The script class "UnzipExtend" on the global object.
#include <memory>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jslib/UnzipExtend.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;

constexpr kite::bindings::SourceFile kUnzipExtendSource = kite::bindings::sourceFile("kite/scripting/js-bindings/manual/jsb_unzip_extend.cpp");

struct UnzipExtendModule {
    static constexpr const char* name = nullptr;
    static constexpr const char* prefix = "js_";
    static constexpr const kite::bindings::SourceFile* source = &kUnzipExtendSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// The archive is read in place from the array's memory, so the array may not be collected
// while the archive is open, even when script lets go of it. A machine that is gone took
// its roots with it.
std::shared_ptr<void> keepAlive(se::Object* array) {
    array->root();
    array->incRef();
    const uint32_t machine = se::ScriptEngine::getInstance()->getVMId();
    return std::shared_ptr<void>(array, [machine](void* held) {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        if (!engine->isValid() || engine->getVMId() != machine) return;
        auto* object = static_cast<se::Object*>(held);
        object->unroot();
        object->decRef();
    });
}

// Any typed array is the archive, from its byte offset over its byte length; anything
// else is answered with the count line, as the generated binding did.
kb::Outcome unzipBuffer(UnzipExtend* self, se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() != 1 || !args[0].isObject() || !args[0].toObject()->isTypedArray()) {
        return kb::Outcome::wrongCount("1");
    }
    se::Object* array = args[0].toObject();
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (!array->getTypedArrayData(&bytes, &length)) return kb::Outcome::refused("js_UnzipExtend_unzipBuffer : Error processing arguments");
    s.rval().setUint32(self->unzipBuffer(bytes, length, keepAlive(array)));
    return kb::Outcome::done();
}

// Texts end at their first zero byte, as the engine's string conversion reads them.
void setText(se::Object* entry, const char* member, const std::optional<std::string>& text) {
    se::Value value;
    if (text.has_value()) {
        value = se::Value(text->c_str());
    } else {
        value.setNull();
    }
    entry->setProperty(member, value);
}

// Arguments are ignored.
void getNextZipFile(UnzipExtend* self, se::State& s) {
    const ZipEntryText next = self->getNextZipFile();
    se::RootedObject entry(se::Object::createPlainObject());
    if (!entry) return;
    setText(entry.get(), "fileName", next.fileName);
    setText(entry.get(), "fileContent", next.fileContent);
    s.rval().setObject(entry.get());
}

constexpr auto kUnzipExtend = kb::bindClass<UnzipExtendModule, UnzipExtend>("UnzipExtend", kb::constructor<>,
                                                                          kb::finalizer)
    .rows(kb::method("unzipBuffer", &unzipBuffer),
          kb::method("getNextZipFile", &getNextZipFile),
          kb::method("unzipClose", &UnzipExtend::unzipClose));

}  // namespace

bool registerUnzipExtendModule(se::Object* global) { return kb::registerClass<kUnzipExtend>(global); }
