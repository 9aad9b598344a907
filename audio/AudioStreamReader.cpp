/*
 * Asks the shared-module loader for a reader by library and symbol name, which keeps codec calls
 * out of this code.
 */
#include "audio/AudioStreamReader.h"

#include "host/app/SharedModule.h"

namespace kite {

std::unique_ptr<AudioStreamReader> AudioStreamReader::create() {
    return host::SharedModule::make<AudioStreamReader>("libkite_audio_codecs.so", "kite_make_audio_stream_reader",
                                                      "audio files cannot be decoded");
}

}  // namespace kite
