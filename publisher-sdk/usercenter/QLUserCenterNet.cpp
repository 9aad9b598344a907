/*
 * Builds the JSON body for each user-centre call and hands it to the transport through post, which
 * joins the path to the configured base address. The feedback calls carry userCenterHeader, read
 * afresh from the configuration and the user each time, while the picture upload and the centre
 * page do without it. Pictures go from pixels through JPEG to base64 text. Results reach the
 * caller through the success and failure callbacks passed in.
 */
#include "publisher-sdk/usercenter/QLUserCenterNet.h"

#include <cstdio>

#include "foundation/Base64.h"
#include "foundation/image/Image.h"
#include "foundation/image/ImageWriter.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/user/QLUserInfo.h"

namespace kite {
namespace sdk {

namespace {

Value orDefault(const std::string& value, const char* fallback) { return Value(value.empty() ? fallback : value); }

void post(const std::string& path, const ValueMap& body, QLUserCenterNet::Success success,
          QLUserCenterNet::Failure failure) {
    QLNetTransporter::userCenterPostByUrl(QLUserCenterNet::addressOf(path), body, std::move(success),
                                          std::move(failure));
}

// Returns tightly packed RGB bytes for the JPEG writer. Any format but RGB888 is read as four
// bytes per pixel and loses the fourth, so encodePicture must refuse other formats first. For the
// second pixel, bytes 4 to 6 go to places 3 to 5.
std::vector<unsigned char> rgbPixels(const Image& image) {
    const size_t count = size_t(image.getWidth()) * size_t(image.getHeight());
    const unsigned char* pixels = image.getData();
    if (image.getRenderFormat() == ImagePixelFormat::RGB888) return {pixels, pixels + count * 3};
    std::vector<unsigned char> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = pixels[i * 4 + c];
    }
    return rgb;
}

}  // namespace

ValueMap QLUserCenterNet::userCenterHeader() {
    const QLSdkConfig& config = QLSdkConfig::instance();
    const QLUserInfo& user = QLUserInfo::instance();
    return {{"app_id", Value(config.appID)},
            {"channel_id", Value(config.channelID)},
            {"open_id", Value(user.userID)},
            {"zone_id", orDefault(user.zoneId, "1")},
            {"zone_name", orDefault(user.zoneName, "2")},
            {"role_id", orDefault(user.roleId, "3")},
            {"role_name", orDefault(user.roleName, "4")},
            {"account", Value(user.getPhoneNumber())},
            {"os_type", Value("IOS")},
            {"sdk_version", Value(config.getSdkVersion())},
            {"level", orDefault(user.roleLevel, "5")},
            {"vip_level", orDefault(user.roleVip, "6")},
            {"register_time", orDefault(user.roleTime, "7")},
            {"amount", orDefault(user.roleMoney, "8")}};
}

std::string QLUserCenterNet::addressOf(const std::string& path) {
    std::string base = QLSdkBuildSettings::getShared().userCenterUrl;
    // One slash is dropped only when both sides have one: "base/" and "/sdk/upload" give
    // "base/sdk/upload". base is a copy, so the stored setting keeps its slash.
    if (!base.empty() && base.back() == '/' && !path.empty() && path.front() == '/') base.pop_back();
    return base + path;
}

std::string QLUserCenterNet::encodePicture(const Image& image) {
    const ImagePixelFormat format = image.getRenderFormat();
    if ((format != ImagePixelFormat::RGBA8888 && format != ImagePixelFormat::RGB888) || image.getData() == nullptr ||
        image.getWidth() <= 0 || image.getHeight() <= 0) {
        return "";
    }
    std::vector<unsigned char> encoded;
    // The temporary pixel vector lives until the end of the full expression, so its data pointer
    // holds for the whole encodeJpeg call.
    if (!ImageWriter::encodeJpeg(rgbPixels(image).data(), image.getWidth(), image.getHeight(), encoded,
                                 kPictureJpegQuality)) {
        return "";
    }
    return base64Encode(encoded.data(), encoded.size());
}

void QLUserCenterNet::uploadPictures(const std::vector<const Image*>& images, Success success, Failure failure) {
    ValueVector pictures;
    for (const Image* image : images) {
        // A null picture still gets an entry with empty data, which keeps the positions in line
        // with images.
        pictures.push_back(Value(ValueMap{{"data", Value(image != nullptr ? encodePicture(*image) : std::string())},
                                          {"type", Value("jpg")}}));
    }
    post("/sdk/upload", {{"fds", Value(pictures)}}, std::move(success), std::move(failure));
}

void QLUserCenterNet::sendFeedBackInfo(const std::optional<std::string>& content,
                                       const std::optional<std::vector<std::string>>& imageUrls, Success success,
                                       Failure failure) {
    // Missing urls and an empty list both send an empty array.
    ValueVector images;
    if (imageUrls) {
        for (const std::string& url : *imageUrls) images.push_back(Value(url));
    }
    post("/sdk/feedback/add",
         {{"header", Value(userCenterHeader())}, {"content", Value(content.value_or(""))}, {"images", Value(images)}},
         std::move(success), std::move(failure));
}

void QLUserCenterNet::getFeedListWithPageNum(int32_t page, Success success, Failure failure) {
    // The page goes out as text; 16 bytes hold the longest int32_t, "-2147483648", with its
    // terminator.
    char pageText[16];
    std::snprintf(pageText, sizeof(pageText), "%d", page);
    post("/sdk/feedback/list",
         {{"header", Value(userCenterHeader())}, {"current_page", Value(pageText)}, {"page_size", Value("10")}},
         std::move(success), std::move(failure));
}

void QLUserCenterNet::getFeedInfoDetailWithQuestionId(const std::optional<int64_t>& questionId, Success success,
                                                      Failure failure) {
    // A given id goes out as a number by way of a double, which is exact up to 2^53; a missing one
    // goes out as empty text.
    const Value id = questionId ? Value(static_cast<double>(*questionId)) : Value("");
    post("/sdk/feedback/info", {{"header", Value(userCenterHeader())}, {"question_id", id}}, std::move(success),
         std::move(failure));
}

void QLUserCenterNet::getCenterInfo(Success success, Failure failure) {
    post("/sdk/user/center",
         {{"app_id", Value(QLSdkConfig::instance().appID)}, {"open_id", Value(QLUserInfo::instance().userID)}},
         std::move(success), std::move(failure));
}

}  // namespace sdk
}  // namespace kite
