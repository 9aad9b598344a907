#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "publisher-sdk/network/QLNetTransporter.h"

namespace kite {

class Image;

namespace sdk {

// The user centre's calls (feedback, pictures, the centre's own page), one method each:
// the JSON body of the call handed to the transport's user-centre post. Answers are
// judged by their callers from "code". No state. Main thread.
class QLUserCenterNet {
public:
    using Success = QLNetTransporter::Success;
    using Failure = QLNetTransporter::Failure;

    static constexpr int kPictureJpegQuality = 10;

    // The fourteen texts that describe the player to the user centre; defaults "1" to "8"
    // stand in while no game role was reported.
    static ValueMap userCenterHeader();

    // One "fds" entry per picture, in order; a picture that cannot be encoded sends "".
    static void uploadPictures(const std::vector<const Image*>& images, Success success, Failure failure);
    static void sendFeedBackInfo(const std::optional<std::string>& content,
                                 const std::optional<std::vector<std::string>>& imageUrls, Success success,
                                 Failure failure);
    static void getFeedListWithPageNum(int32_t page, Success success, Failure failure);
    static void getFeedInfoDetailWithQuestionId(const std::optional<int64_t>& questionId, Success success,
                                                Failure failure);
    static void getCenterInfo(Success success, Failure failure);

    // The base address of the user centre followed by the path, with one "/" between.
    static std::string addressOf(const std::string& path);
    // A picture as JPEG at the upload quality, in base64 without line breaks; "" when the
    // image holds no 8-bit RGB or RGBA pixels.
    static std::string encodePicture(const Image& image);
};

}  // namespace sdk
}  // namespace kite
