/*
 * Names the codecs module and its decoder-making function, and leaves the loading and the failure
 * message to SharedModule.
 */
#include "media-views/VideoDecoder.h"

#include "host/app/SharedModule.h"

namespace kite {

std::unique_ptr<VideoDecoder> VideoDecoder::create() {
    return host::SharedModule::make<VideoDecoder>("libkite_video_codecs.so", "kite_make_video_decoder",
                                                 "videos cannot be played");
}

}  // namespace kite
