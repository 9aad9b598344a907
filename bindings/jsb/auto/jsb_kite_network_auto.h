/*
 * Fixes at compile time the names and places under which the downloader's bindings report. Two
 * tables pair a wrapper name and a message kind with a line; each feeds one source description,
 * and the module type points at both descriptions. Being inline constexpr, the tables and
 * descriptions are single objects shared by the files that include them.
 */
#pragma once

#include "bindings/core/BindingStyle.h"
#include "bindings/core/SourceFile.h"
#include "bindings/core/NativeObjects.h"

namespace kite {
namespace bindings {

// The lines log readers know the downloader's messages by, in the generated file and in
// the hand-written one.
inline constexpr LocationLine kNetworkLines[] = {
    {"js_network_Downloader_setOnTaskProgress", MessageKind::NativeThis, 13},
    {"js_network_Downloader_setOnTaskProgress", MessageKind::Count, 56},
    {"js_network_Downloader_setOnTaskProgress", MessageKind::Invoke, 59},
    {"js_network_Downloader_constructor", MessageKind::Count, 87},
    {"js_network_Downloader_constructor", MessageKind::Invoke, 90},
};
// Kept apart from the table above because these rows belong to the second path, that of the
// hand-written source.
inline constexpr LocationLine kNetworkManualLines[] = {
    {"js_network_Downloader_createDownloadFileTask", MessageKind::NativeThis, 36},
    {"js_network_Downloader_createDownloadFileTask", MessageKind::Count, 76},
    {"js_kite_network_Downloader_createDownloadFileTask", MessageKind::Invoke, 80},
    {"js_network_Downloader_setOnFileTaskSuccess", MessageKind::NativeThis, 85},
    {"js_network_Downloader_setOnFileTaskSuccess", MessageKind::Count, 126},
    {"js_network_Downloader_setOnFileTaskSuccess", MessageKind::Invoke, 129},
    {"js_network_Downloader_setOnTaskError", MessageKind::NativeThis, 135},
    {"js_network_Downloader_setOnTaskError", MessageKind::Count, 179},
    {"js_network_Downloader_setOnTaskError", MessageKind::Invoke, 182},
};
// The path is text for messages and need not match where the code lives: these bindings sit under
// bindings/jsb/auto.
inline constexpr SourceFile kNetworkSource =
    sourceFile("kite/scripting/js-bindings/auto/jsb_kite_network_auto.cpp", kNetworkLines);
inline constexpr SourceFile kNetworkManualSource =
    sourceFile("kite/scripting/js-bindings/manual/jsb_kite_network_manual.cpp", kNetworkManualLines);

// The `jsb` namespace's networking classes.
struct NetworkModule {
    static constexpr const char* name = "jsb";
    // Followed by Downloader and _setOnTaskProgress it spells
    // js_network_Downloader_setOnTaskProgress, the name in the first table's first row, so prefix
    // and tables have to change together.
    static constexpr const char* prefix = "js_network_";
    static constexpr const SourceFile* source = &kNetworkSource;
    static constexpr const SourceFile* handWrittenSource = &kNetworkManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

}  // namespace bindings
}  // namespace kite
