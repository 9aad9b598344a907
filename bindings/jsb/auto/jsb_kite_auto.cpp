// The engine classes of the `jsb` namespace: the canvas gradient, the label renderer, the
// 2D canvas, device queries, the property-list parser and the file utilities, one table
// per script class in registration order.
#include "bindings/jsb/auto/jsb_kite_auto.h"

#include <new>

#include "bindings/core/ClassBinding.h"
#include "bindings/jsb/manual/EngineConversions.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "bindings/jsb/manual/FileUtilsOperations.h"
#include "bindings/jsb/manual/LabelRendererArguments.h"
#include "foundation/SAXParser.h"
#include "foundation/files/FileUtils.h"
#include "platform/device/Device.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"
#include "text-and-canvas/canvas/CanvasGradient.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"
#include "text-and-canvas/label/LabelRenderer.h"

namespace {

namespace kb = kite::bindings;
using kb::EngineModule;
using kite::CanvasGradient;
using kite::CanvasRenderingContext2D;
using kite::Device;
using kite::FileUtils;
using kite::SAXParser;

// Script gets a gradient either from this constructor, which takes no arguments, or from
// createLinearGradient of the canvas below.
constexpr auto kCanvasGradient =
    kb::bindClass<EngineModule, CanvasGradient>("CanvasGradient", kb::constructor<>, kb::finalizer)
        .rows(kb::method("addColorStop", &CanvasGradient::addColorStop));

// The label draws with an effect variant: the batcher tells its batches apart by the
// variant's hash, so any other effect object is refused.
constexpr auto kLabelRenderer =
    kb::bindClass<EngineModule, kite::LabelRenderer>("LabelRenderer", kb::constructor<>, kb::finalizer)
        .rows(kb::method("setEffect", &kite::LabelRenderer::setEffect),
              kb::method("bindNodeProxy", &kite::LabelRenderer::bindNodeProxy),
              kb::method("render", &kite::LabelRenderer::render),
              kb::method("setJsComponent", &kite::LabelRenderer::setJsComponent).args<kb::OptionalScriptObject>(),
              kb::method("getJsComponent", &kite::LabelRenderer::getJsComponent).result<kb::OptionalScriptObject>(),
              kb::scriptCtor());

using Canvas = CanvasRenderingContext2D;

// Serves as the script constructor, since a canvas needs a width and a height. With std::nothrow a
// failed allocation yields null instead of an exception, so the caller has to cope with a null
// canvas; an exception thrown by the Canvas constructor itself would still pass through.
Canvas* makeCanvas(float width, float height) { return new (std::nothrow) Canvas(width, height); }

// Most rows bind a member under its own name. _fillImageData is the exception: script sees the
// underscore, while the second string gives the operation name without it. The number in defaults
// is how many arguments come before the defaulted ones: fillText with three arguments runs with -1
// as the fourth, and a fourth argument given by script replaces it. createLinearGradient returns a
// gradient that script owns, so its result needs AsScriptOwnedObject; with the plain conversion of
// the other rows that ownership would not be stated.
constexpr auto kCanvas = kb::bindClass<EngineModule, Canvas>(
    "CanvasRenderingContext2D", kb::madeBy<&makeCanvas>, kb::finalizer)
    .rows(kb::method("restore", &Canvas::restore),
          kb::method("moveTo", &Canvas::moveTo),
          kb::method("lineTo", &Canvas::lineTo),
          kb::method("setPremultiply", &Canvas::setPremultiply),
          kb::method("setTransform", &Canvas::setTransform),
          kb::method("stroke", &Canvas::stroke),
          kb::method("measureText", &Canvas::measureText),
          kb::method("fill", &Canvas::fill),
          kb::method("_fillImageData", "fillImageData", &Canvas::fillImageData),
          kb::method("scale", &Canvas::scale),
          kb::method("clearRect", &Canvas::clearRect),
          kb::method("transform", &Canvas::transform),
          kb::method("fillText", &Canvas::fillText).defaults<3>(-1.0f),
          kb::method("strokeText", &Canvas::strokeText).defaults<3>(-1.0f),
          kb::method("save", &Canvas::save),
          kb::method("fillRect", &Canvas::fillRect),
          kb::method("rotate", &Canvas::rotate),
          kb::method("beginPath", &Canvas::beginPath),
          kb::method("rect", &Canvas::rect),
          kb::method("translate", &Canvas::translate),
          kb::method("createLinearGradient", &Canvas::createLinearGradient).result<kb::AsScriptOwnedObject>(),
          kb::method("closePath", &Canvas::closePath));

// Every row is a static function, so script calls them on the class itself. No Device instance is
// ever made through this table, which is why it has neither a constructor nor a finalizer.
constexpr auto kDevice = kb::bindClass<EngineModule, Device>("Device", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("getDevicePixelRatio", &Device::getDevicePixelRatio),
          kb::staticFunction("setAccelerometerEnabled", &Device::setAccelerometerEnabled),
          kb::staticFunction("setAccelerometerInterval", &Device::setAccelerometerInterval),
          kb::staticFunction("vibrate", &Device::vibrate),
          kb::staticFunction("setKeepScreenOn", &Device::setKeepScreenOn),
          kb::staticFunction("getNetworkType", &Device::getNetworkType),
          kb::staticFunction("getBatteryLevel", &Device::getBatteryLevel),
          kb::staticFunction("getDeviceRotation", &Device::getDeviceRotation),
          kb::staticFunction("getDPI", &Device::getDPI),
          kb::staticFunction("getSafeAreaEdge", &Device::getSafeAreaEdge),
          kb::staticFunction("getDeviceModel", &Device::getDeviceModel));

// init is an instance method, yet script can't construct a parser: it has to be called on an
// object that native code hands over. With no finalizer bound, collecting that object runs no
// native cleanup from this table.
constexpr auto kPlistParser = kb::bindClass<EngineModule, SAXParser>("PlistParser", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("init", &SAXParser::init));

using RenameInFolder = bool(const std::string&, const std::string&, const std::string&);
using RenamePath = bool(const std::string&, const std::string&);

// Script reaches the instance through getInstance, as it can't construct one. renameFile has two
// overloads told apart by their argument count: three strings select RenameInFolder, two select
// RenamePath. addSearchPath and addSearchResolutionsOrder need one argument and pass false for the
// second when it is left out. Two rows don't call a member of FileUtils: getValueMapFromData runs
// valueMapFromText, and setDelegate runs replaceFileUtils. loadFilenameLookup is the script's
// short name for loadFilenameLookupDictionaryFromFile. When adding a row for an overloaded member,
// use pick, because the bare member name is ambiguous.
constexpr auto kFileUtils = kb::bindClass<EngineModule, FileUtils>("FileUtils", kb::noConstructor, kb::finalizer)
    .rows(kb::method("writeDataToFile", &FileUtils::writeDataToFile),
          kb::method("fullPathForFilename", &FileUtils::fullPathForFilename),
          kb::method("getStringFromFile", &FileUtils::getStringFromFile),
          kb::method("removeFile", &FileUtils::removeFile),
          kb::method("getDataFromFile", &FileUtils::getDataFromFile),
          kb::method("isAbsolutePath", &FileUtils::isAbsolutePath),
          kb::overloads("renameFile", "renameFile")
              .of(kb::form(kb::pick<RenameInFolder>(&FileUtils::renameFile)),
                  kb::form(kb::pick<RenamePath>(&FileUtils::renameFile))),
          kb::method("normalizePath", &FileUtils::normalizePath),
          kb::method("getDefaultResourceRootPath", &FileUtils::getDefaultResourceRootPath),
          kb::method("loadFilenameLookup", "loadFilenameLookupDictionaryFromFile",
                     &FileUtils::loadFilenameLookupDictionaryFromFile),
          kb::method("isPopupNotify", &FileUtils::isPopupNotify),
          kb::method("getValueVectorFromFile", &FileUtils::getValueVectorFromFile),
          kb::method("getSearchPaths", &FileUtils::getSearchPaths),
          kb::method("getFileDir", &FileUtils::getFileDir),
          kb::method("writeToFile", &FileUtils::writeToFile),
          kb::method("getOriginalSearchPaths", &FileUtils::getOriginalSearchPaths),
          kb::method("listFiles", &FileUtils::listFiles),
          kb::method("getValueMapFromFile", &FileUtils::getValueMapFromFile),
          kb::method("getFileSize", &FileUtils::getFileSize),
          kb::method("getValueMapFromData", "getValueMapFromData", &kb::valueMapFromText),
          kb::method("removeDirectory", &FileUtils::removeDirectory),
          kb::method("setSearchPaths", &FileUtils::setSearchPaths),
          kb::method("writeStringToFile", &FileUtils::writeStringToFile),
          kb::method("setSearchResolutionsOrder", &FileUtils::setSearchResolutionsOrder),
          kb::method("addSearchResolutionsOrder", &FileUtils::addSearchResolutionsOrder).defaults<1>(false),
          kb::method("addSearchPath", &FileUtils::addSearchPath).defaults<1>(false),
          kb::method("writeValueVectorToFile", &FileUtils::writeValueVectorToFile),
          kb::method("isFileExist", &FileUtils::isFileExist),
          kb::method("purgeCachedEntries", &FileUtils::purgeCachedEntries),
          kb::method("fullPathFromRelativeFile", &FileUtils::fullPathFromRelativeFile),
          kb::method("getSuitableFOpen", &FileUtils::getSuitableFOpen),
          kb::method("writeValueMapToFile", &FileUtils::writeValueMapToFile),
          kb::method("getFileExtension", &FileUtils::getFileExtension),
          kb::method("setWritablePath", &FileUtils::setWritablePath),
          kb::method("setPopupNotify", &FileUtils::setPopupNotify),
          kb::method("isDirectoryExist", &FileUtils::isDirectoryExist),
          kb::method("setDefaultResourceRootPath", &FileUtils::setDefaultResourceRootPath),
          kb::method("getSearchResolutionsOrder", &FileUtils::getSearchResolutionsOrder),
          kb::method("createDirectory", &FileUtils::createDirectory),
          kb::method("getWritablePath", &FileUtils::getWritablePath),
          kb::staticFunction("setDelegate", &kb::replaceFileUtils),
          kb::staticFunction("getInstance", &FileUtils::getInstance));

}  // namespace

// Nothing above takes effect until this runs. The classes are registered in the order of the
// template list, and a table left out of it compiles but never reaches script. EngineModule must
// be the same type that the tables were bound with. The caller gets the result of registerModule
// as it is.
bool registerEngineModule(se::Object* global) {
    return kb::registerModule<EngineModule, kCanvasGradient, kLabelRenderer, kCanvas, kDevice, kPlistParser,
                              kFileUtils>(global);
}
