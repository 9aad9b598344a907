#pragma once

#include "text-and-canvas/label/LabelLayoutInfo.h"

#include <string>

namespace kite {
namespace test {

// The DejaVu fonts committed with the tests.
extern const char* const kSansPath;
extern const char* const kSerifPath;
extern const char* const kFontDirectory;

// The record as the script binding creates it: zero except centred anchors and
// alignment and no shadow.
LabelLayoutInfo defaultLayoutInfo();

// A fresh, empty directory below the binary directory, never the same twice in a run.
std::string scratchDirectory(const std::string& name);
bool copyFile(const std::string& from, const std::string& to);

}  // namespace test
}  // namespace kite
