// A hot update's package (a zip the server sends), extracted beside itself as an update
// installs it. Before each extraction every entry name is checked with rules of this file's
// own: a name the extractor's guard lets through that would land outside the folder stops
// the run there, before anything is written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/ZipUtils.h"
#include "hot-update/AssetPathGuard.h"
#include "hot-update/PackageExtractor.h"

namespace {

// Whether the name, joined to a folder, stays inside it: either separator, no ".." step
// and no absolute path.
bool staysInside(const std::string& name) {
    std::string path = name;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (!path.empty() && path.front() == '/') return false;
    const std::filesystem::path normal = (std::filesystem::path("root") / path).lexically_normal();
    if (normal.begin() == normal.end() || *normal.begin() != "root") return false;
    for (const std::filesystem::path& step : normal) {
        if (step == "..") return false;
    }
    return true;
}

// The entry names, as the extractor will read them; false when the archive cannot be walked.
bool everyNameStaysInside(const std::vector<unsigned char>& bytes) {
    unzFile archive = kite::ZipUtils::openZipFromMemory(bytes.data(), bytes.size());
    if (!archive) return true;  // nothing the extractor could read either
    bool inside = true;
    // The archive opens at its first entry.
    for (int status = UNZ_OK; status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[kite::extension::PackageExtractor::kMaxNameLength];
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        name[sizeof name - 1] = '\0';
        if (kite::extension::AssetPathGuard::isSafeEntryName(name) && !staysInside(name)) {
            fprintf(stderr, "the guard lets \"%s\" through\n", name);
            abort();
        }
        inside = inside && staysInside(name);
    }
    unzClose(archive);
    return inside;
}

const std::string& scratch() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kite-fuzz-package-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) abort();
        return std::string(made);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    if (!everyNameStaysInside(bytes)) return 0;
    const std::string folder = scratch() + "/update";
    std::filesystem::create_directories(folder);
    const std::string zipPath = folder + "/package.zip";
    FILE* file = fopen(zipPath.c_str(), "wb");
    if (!file) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    kite::extension::PackageExtractor::extract(zipPath);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
