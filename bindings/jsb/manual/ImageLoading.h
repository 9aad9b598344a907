#pragma once

#include <functional>
#include <map>
#include <string>

namespace se {
class Value;
}

// Called with (full path, malloc'd bytes whose ownership passes to the request, their
// length, error text). A full path names a file to read; otherwise the bytes are the
// encoded image, or there are none and the error text says why.
using ImageDecodeRequest = std::function<void(const std::string&, unsigned char*, int, const std::string&)>;

// The downloads of `jsb.loadImage` still waiting for their body, by download task
// identifier. Main thread only; emptied when the machine that asked for them goes.
extern std::map<std::string, ImageDecodeRequest> localDownloaderHandlers;

// Starts loading a file, "file://" URL, base64 "data:" URL or HTTP(S) URL into a texture
// for the callback. False when the load was refused at once (no such file, broken
// base64); the callback is then never called.
bool jsb_global_load_image(const std::string& path, const se::Value& callbackVal);
