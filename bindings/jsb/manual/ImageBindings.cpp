// `jsb.loadImage` and `jsb.saveImageData`. A load reads a file, a base64 data URL or an
// HTTP(S) download, decodes it on the image pool and makes the texture on the main
// thread, where its callback is called at most once. Script values are only touched on
// the main thread: what the worker carries is moved on into the main-thread step, so the
// last reference to the callback is never dropped off the main thread.
#include "bindings/jsb/manual/ImageBindings.h"
#include "bindings/jsb/manual/ImageLoading.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Data.h"
#include "foundation/Scheduler.h"
#include "foundation/ThreadPool.h"
#include "foundation/files/FileUtils.h"
#include "foundation/image/Image.h"
#include "network/Downloader.h"
#include "platform/Application.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/GlobalFunctions.h"
#include "bindings/jsb/manual/ImageInfo.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "bindings/core/ScriptConversions.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

std::map<std::string, ImageDecodeRequest> localDownloaderHandlers;

namespace {

using CallbackHolder = std::shared_ptr<se::Value>;
using DecodeRequest = ImageDecodeRequest;

constexpr uint16_t kClampToEdge = 0x812F;
constexpr int8_t kLinearFilter = 1;

std::shared_ptr<kite::network::Downloader> localDownloader;
uint64_t downloadTaskCounter = 1000000;

// What one load carries from the script call to its callback.
struct LoadJob {
    std::string requestedPath;
    CallbackHolder callback;
    // The machine the callback belongs to: a restart in between makes it meaningless.
    uint32_t vmId = 0;
    std::shared_ptr<kite::Scheduler> scheduler;
};

// What the worker hands back; the image owns the pixels the info may point into.
struct DecodedImage {
    std::shared_ptr<kite::Image> image;
    std::shared_ptr<ImageInfo> info;
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// The callback, rooted while the load is pending so that a closure nobody else holds
// survives collection.
CallbackHolder holdCallback(const se::Value& callback) {
    auto holder = std::make_shared<se::Value>(callback);
    if (callback.isObject()) holder->setObject(callback.toObject(), true);
    return holder;
}

// ---- worker side ----

std::shared_ptr<kite::Image> newSharedImage() {
    return std::shared_ptr<kite::Image>(new kite::Image(), [](kite::Image* image) { image->release(); });
}

DecodedImage decodeImage(const std::string& fullPath, std::shared_ptr<unsigned char> data, int length,
                         const std::string& errorText) {
    DecodedImage decoded;
    decoded.image = newSharedImage();
    if (!errorText.empty() || (fullPath.empty() && data == nullptr)) return decoded;
    bool ok = false;
    if (!fullPath.empty()) {
        ok = decoded.image->initWithImageFile(fullPath);
    } else {
        ok = decoded.image->initWithImageData(data.get(), length);
        data.reset();
    }
    if (ok) decoded.info = ImageInfo::fromImage(*decoded.image);
    return decoded;
}

// ---- main-thread side ----

bool isCurrentMachine(uint32_t vmId) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    return engine->isValid() && engine->getVMId() == vmId;
}

kite::renderer::Texture::Options textureOptions(const ImageInfo& info) {
    kite::renderer::Texture::Options options;
    options.images.push_back(kite::renderer::Texture::Image{info.data, info.length});
    options.anisotropy = 1;
    options.glInternalFormat = info.glInternalFormat;
    options.glFormat = info.glFormat;
    options.glType = info.glType;
    options.width = static_cast<uint16_t>(info.width);
    options.height = static_cast<uint16_t>(info.height);
    options.bpp = info.bpp;
    options.wrapS = options.wrapT = kClampToEdge;
    options.minFilter = options.magFilter = options.mipFilter = kLinearFilter;
    options.genMipmaps = false;
    options.flipY = false;
    // The option premultiplies on upload; pixels the file holds premultiplied already go up as
    // they are (the decoders hand over straight colour otherwise).
    options.premultiplyAlpha = false;
    options.compressed = info.compressed;
    return options;
}

// The script object of a texture: it owns the texture, and the creation reference
// belongs to the native binding, given back when it is finalized. Null (the texture
// released) when there is no texture class.
se::Object* wrapTexture(kite::renderer::Texture2D* texture) {
    // The `gfx` class of 2D textures, registered with the engine's modules.
    se::Class* textureClass = se::ClassRegistry::exists()
                                  ? se::ClassRegistry::find(typeid(kite::renderer::Texture2D).name())
                                  : nullptr;
    if (textureClass == nullptr) {
        texture->release();
        return nullptr;
    }
    se::Object* object = se::Object::createObjectWithClass(textureClass);
    if (object == nullptr) {
        texture->release();
        return nullptr;
    }
    object->setPrivateData(texture);
    return object;
}

// A new texture of the image's size holding its pixels, or, with `withPixels` false, with
// its level allocated and its contents still to come. Null when GL refused it: the load
// fails there, not with an error GL reports frames later.
kite::renderer::Texture2D* makeTexture(const ImageInfo& info, bool withPixels) {
    auto* texture = new (std::nothrow) kite::renderer::Texture2D();
    if (texture == nullptr) return nullptr;
    kite::renderer::Texture::Options options = textureOptions(info);
    if (!withPixels) options.images.clear();
    if (!texture->init(kite::renderer::DeviceGraphics::getInstance(), options)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

// The callback's result of a made texture (owned by the result from here on).
void appendResult(kite::renderer::Texture2D* made, const ImageInfo& info, se::ValueArray* args) {
    se::Object* texture = wrapTexture(made);
    se::RootedObject result(se::Object::createPlainObject());
    result->setProperty("texture", texture != nullptr ? se::Value(texture) : se::Value::Null);
    result->setProperty("width", se::Value(info.width));
    result->setProperty("height", se::Value(info.height));
    args->push_back(se::Value(result, true));
}

void appendErrorResult(const std::string& errorText, se::ValueArray* args) {
    se::RootedObject error(se::Object::createPlainObject());
    error->setProperty("errorMsg", se::Value(errorText));
    args->push_back(se::Value(error, true));
}

void callBack(const se::Value& callback, const se::ValueArray& args) {
    if (callback.isObject() && callback.toObject()->isFunction()) callback.toObject()->call(args, nullptr);
}

// Calls the load's callback with the texture made of its pixels (null: GL refused it).
void finishLoad(const LoadJob& job, const DecodedImage& decoded, kite::renderer::Texture2D* texture,
                const std::string& errorText) {
    se::AutoHandleScope scope;
    se::ValueArray args;
    if (decoded.info) {
        if (texture != nullptr) {
            appendResult(texture, *decoded.info, &args);
        } else {
            appendErrorResult("Failed to upload the texture of " + job.requestedPath, &args);
        }
    } else {
        SE_REPORT_ERROR("initWithImageFile: %s failed!", job.requestedPath.c_str());
    }
    if (!errorText.empty()) appendErrorResult(errorText, &args);
    callBack(*job.callback, args);
}

// Handing a large image's pixels back to the system touches every page of them: done on
// the image pool, it costs the frame nothing (a 256 MiB image took some 50 ms).
void releaseOffTheMainThread(DecodedImage decoded) {
    if (imageThreadPool == nullptr || !decoded.image) return;
    auto held = std::make_shared<DecodedImage>(std::move(decoded));
    imageThreadPool->pushTask([held](int) {
        held->info.reset();
        held->image.reset();
    });
}

// ---- uploads over several frames ----

// Pixels larger than this go up in bands of rows, one band a frame: an upload of a large
// image no longer holds up a frame for as long as the whole image takes (a 4096 x 4096
// RGBA picture would take some 50 ms of one frame at once, an 8192 x 8192 one 175 ms).
constexpr size_t kUploadBandBytes = 8u << 20;

// A texture whose pixels are going up band by band; the image holds the pixels meanwhile.
struct BandedUpload {
    LoadJob job;
    DecodedImage decoded;
    std::string errorText;
    kite::renderer::Texture2D* texture = nullptr;
    uint32_t nextRow = 0;

    ~BandedUpload() {
        if (texture != nullptr) texture->release();
    }
};

// Never destroyed: the uploads of a machine go with it, before the script engine's
// cleanup, while GL still stands; what is under way when the process ends stays.
std::vector<std::shared_ptr<BandedUpload>>& uploadsUnderWay() {
    static auto* uploads = new std::vector<std::shared_ptr<BandedUpload>>();
    return *uploads;
}

void forgetUpload(const std::shared_ptr<BandedUpload>& upload) {
    std::vector<std::shared_ptr<BandedUpload>>& uploads = uploadsUnderWay();
    uploads.erase(std::remove(uploads.begin(), uploads.end(), upload), uploads.end());
}

bool goesUpInBands(const ImageInfo& info) {
    return !info.compressed && info.numberOfMipmaps <= 1 && info.height > 1 && info.length > kUploadBandBytes &&
           info.length % info.height == 0;
}

void uploadNextBand(const std::weak_ptr<BandedUpload>& weak) {
    std::shared_ptr<BandedUpload> upload = weak.lock();
    if (!upload) return;
    const ImageInfo& info = *upload->decoded.info;
    const uint32_t rowBytes = info.length / info.height;
    const uint32_t rows = std::min<uint32_t>(std::max<uint32_t>(1, kUploadBandBytes / rowBytes), info.height - upload->nextRow);
    kite::renderer::Texture::SubImageOption band;
    band.y = static_cast<int16_t>(upload->nextRow);
    band.width = static_cast<uint16_t>(info.width);
    band.height = static_cast<uint16_t>(rows);
    band.imageData = info.data + size_t{upload->nextRow} * rowBytes;
    band.imageDataLength = rows * rowBytes;
    upload->texture->updateSubImage(band);
    upload->nextRow += rows;
    const bool accepted = upload->texture->isLastUploadAccepted();
    if (accepted && upload->nextRow < info.height && upload->job.scheduler) {
        upload->job.scheduler->performInMainThread([weak] { uploadNextBand(weak); });
        return;
    }
    forgetUpload(upload);
    kite::renderer::Texture2D* texture = accepted ? upload->texture : nullptr;
    if (!accepted) upload->texture->release();
    upload->texture = nullptr;
    finishLoad(upload->job, upload->decoded, texture, upload->errorText);
    releaseOffTheMainThread(std::move(upload->decoded));
}

void startBandedUpload(const LoadJob& job, DecodedImage decoded, const std::string& errorText) {
    auto upload = std::make_shared<BandedUpload>();
    upload->texture = makeTexture(*decoded.info, false);
    upload->job = job;
    // The decode's hand-off took the job's own.
    upload->job.scheduler = kite::Application::getScheduler();
    upload->decoded = std::move(decoded);
    upload->errorText = errorText;
    if (upload->texture == nullptr) {
        finishLoad(upload->job, upload->decoded, nullptr, errorText);
        return;
    }
    uploadsUnderWay().push_back(upload);
    uploadNextBand(upload);
}

void completeLoad(const LoadJob& job, DecodedImage decoded, const std::string& errorText) {
    if (!isCurrentMachine(job.vmId)) return;
    if (decoded.info && goesUpInBands(*decoded.info)) {
        startBandedUpload(job, std::move(decoded), errorText);
        return;
    }
    kite::renderer::Texture2D* texture = decoded.info ? makeTexture(*decoded.info, true) : nullptr;
    finishLoad(job, decoded, texture, errorText);
    releaseOffTheMainThread(std::move(decoded));
}

// ---- the load pipeline ----

void queueDecode(LoadJob job, const std::string& fullPath, unsigned char* bytes, int length,
                 const std::string& errorText) {
    std::shared_ptr<unsigned char> data(bytes, free);
    if (imageThreadPool == nullptr || job.scheduler == nullptr) return;
    imageThreadPool->pushTask([job = std::move(job), fullPath, data, length, errorText](int) mutable {
        DecodedImage decoded = decodeImage(fullPath, std::move(data), length, errorText);
        std::shared_ptr<kite::Scheduler> scheduler = std::move(job.scheduler);
        scheduler->performInMainThread(
            [job = std::move(job), decoded = std::move(decoded), errorText]() mutable {
                completeLoad(job, std::move(decoded), errorText);
            });
    });
}

DecodeRequest makeDecodeRequest(const std::string& requestedPath, const CallbackHolder& callback) {
    LoadJob job;
    job.requestedPath = requestedPath;
    job.callback = callback;
    job.vmId = se::ScriptEngine::getInstance()->getVMId();
    job.scheduler = kite::Application::getScheduler();
    return [job](const std::string& fullPath, unsigned char* data, int length, const std::string& errorText) {
        queueDecode(job, fullPath, data, length, errorText);
    };
}

// ---- downloads ----

void onImageDownloaded(const kite::network::DownloadTask& task, std::vector<unsigned char>& body) {
    auto handler = localDownloaderHandlers.find(task.identifier);
    if (body.empty()) {
        // Nothing to decode: the load failed, and its callback hears so.
        SE_REPORT_ERROR("Getting image from (%s) failed!", task.requestURL.c_str());
        if (handler == localDownloaderHandlers.end()) return;
        DecodeRequest request = std::move(handler->second);
        localDownloaderHandlers.erase(handler);
        request("", nullptr, 0, "Getting image from (" + task.requestURL + ") failed!");
        return;
    }
    if (handler == localDownloaderHandlers.end()) {
        SE_REPORT_ERROR("Getting image from (%s), callback not found!!", task.requestURL.c_str());
        return;
    }
    auto* copy = static_cast<unsigned char*>(malloc(body.size()));
    if (copy != nullptr) memcpy(copy, body.data(), body.size());
    DecodeRequest request = std::move(handler->second);
    localDownloaderHandlers.erase(handler);
    request("", copy, copy != nullptr ? static_cast<int>(body.size()) : 0, "");
}

void onImageDownloadFailed(const kite::network::DownloadTask& task, int, int, const std::string& errorText) {
    SE_REPORT_ERROR("Getting image from (%s) failed!", task.requestURL.c_str());
    auto handler = localDownloaderHandlers.find(task.identifier);
    if (handler == localDownloaderHandlers.end()) {
        SE_REPORT_ERROR("Getting image from (%s), callback not found!!", task.requestURL.c_str());
        return;
    }
    DecodeRequest request = std::move(handler->second);
    localDownloaderHandlers.erase(handler);
    request("", nullptr, 0, errorText);
}

kite::network::Downloader& imageDownloader() {
    if (!localDownloader) {
        localDownloader = std::make_shared<kite::network::Downloader>();
        localDownloader->onDataTaskSuccess = onImageDownloaded;
        localDownloader->onTaskError = onImageDownloadFailed;
    }
    return *localDownloader;
}

std::string nextDownloadIdentifier() { return "jsb_loadimage_" + std::to_string(downloadTaskCounter++); }

void startDownload(const std::string& url, DecodeRequest request) {
    const std::string identifier = nextDownloadIdentifier();
    std::shared_ptr<const kite::network::DownloadTask> task = imageDownloader().createDownloadDataTask(url, identifier);
    if (task) localDownloaderHandlers.emplace(task->identifier, std::move(request));
}

// Pending downloads and uploads call back into the machine that asked for them; when it
// goes, they go.
void dropPendingLoads() {
    if (localDownloader) localDownloader->cancelAllTasks();
    localDownloaderHandlers.clear();
    uploadsUnderWay().clear();
}

// ---- data URLs and files ----

bool decodeDataUrl(const std::string& path, const DecodeRequest& request) {
    static const char kMarker[] = "base64,";
    const std::string text = path.substr(path.find(kMarker) + strlen(kMarker));
    unsigned char* decoded = nullptr;
    const int length = kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                               static_cast<unsigned int>(text.size()), &decoded);
    if (length <= 0 || decoded == nullptr) {
        free(decoded);
        SE_REPORT_ERROR("Decode base64 image data failed!");
        return false;
    }
    request("", decoded, length, "");
    return true;
}

// True when a whole component of the name is "..": such a name is never looked up.
bool climbsToAParent(const std::string& name) {
    for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..", at + 1)) {
        const bool startsComponent = at == 0 || name[at - 1] == '/';
        const bool endsComponent = at + 2 == name.size() || name[at + 2] == '/';
        if (startsComponent && endsComponent) return true;
    }
    return false;
}

bool decodeFile(const std::string& path, const DecodeRequest& request) {
    static const char kFileScheme[] = "file://";
    const std::string name = startsWith(path, kFileScheme) ? path.substr(strlen(kFileScheme)) : path;
    // Fails as a file that does not decode does: no bytes, so the callback hears of it
    // with the one log line of a failed decode.
    if (climbsToAParent(name)) {
        request("", nullptr, 0, "");
        return true;
    }
    const std::string fullPath = kite::FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) {
        SE_REPORT_ERROR("File (%s) doesn't exist!", path.c_str());
        return false;
    }
    request(fullPath, nullptr, 0, "");
    return true;
}

// ---- bindings ----

bool js_loadImage(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 2) {
        SE_REPORT_WRONG_ARGC(args.size(), 2);
        return false;
    }
    std::string path;
    seval_to_std_string(args[0], &path);
    return jsb_global_load_image(path, args[1]);
}
SE_BIND_FUNC(js_loadImage)

// The pixels must cover width x height RGBA8888 pixels; a shorter array is refused.
bool saveRgbaPixels(const kite::Data& data, uint32_t width, uint32_t height, const std::string& path) {
    const uint64_t needed = uint64_t{width} * height * 4;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        uint64_t(data.getSize()) < needed) {
        return false;
    }
    auto* image = new (std::nothrow) kite::Image();
    if (image == nullptr) return false;
    bool saved = image->initWithRGBAData(data.getBytes(), static_cast<int64_t>(needed), static_cast<int>(width),
                                         static_cast<int>(height), 8, false) &&
                 image->saveImageFile(path, false);
    image->release();
    return saved;
}

bool js_saveImageData(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 4) {
        SE_REPORT_WRONG_ARGC(args.size(), 4);
        return false;
    }
    kite::Data data;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string path;
    bool ok = seval_to_Data(args[0], &data);
    ok &= seval_to_uint32(args[1], &width);
    ok &= seval_to_uint32(args[2], &height);
    ok &= seval_to_std_string(args[3], &path);
    SE_PRECONDITION2(ok, false, "js_saveImageData : Error processing arguments");
    // The device's sandbox: a relative path is in the writable folder, and nothing is
    // written outside it and the temporary folder.
    const std::string target = kite::FileUtils::getInstance()->sandboxedWritePath(path, "saveImageData");
    const bool saved = !target.empty() && saveRgbaPixels(data, width, height, target);
    s.rval().setBoolean(saved);
    return saved;
}
SE_BIND_FUNC(js_saveImageData)

}  // namespace

bool jsb_global_load_image(const std::string& path, const se::Value& callbackVal) {
    CallbackHolder callback = holdCallback(callbackVal);
    if (path.empty()) {
        callBack(*callback, se::ValueArray());
        return true;
    }
    DecodeRequest request = makeDecodeRequest(path, callback);
    if (startsWith(path, "http://") || startsWith(path, "https://")) {
        startDownload(path, std::move(request));
        return true;
    }
    if (startsWith(path, "data:") && path.find("base64,") != std::string::npos) return decodeDataUrl(path, request);
    return decodeFile(path, request);
}

bool jsb_register_image_functions(se::Object* jsb) {
    jsb->defineFunction("loadImage", _SE(js_loadImage));
    jsb->defineFunction("saveImageData", _SE(js_saveImageData));
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(dropPendingLoads);
    return true;
}
