// kite-encipher-scripts: turns every ".js" file of a script folder into its enciphered
// ".jsc" companion, the form the runtime's script loader prefers.
//
//   kite-encipher-scripts [--key KEY] [--gzip] [--remove-plain] SRC_DIR [OUT_DIR]
//
// With OUT_DIR the companions are written to the same relative paths below it; otherwise
// next to their sources. --gzip compresses each script before enciphering it.
#include "foundation/cipher/ModuleSource.h"
#include "foundation/cipher/XxteaCipher.h"
#include "foundation/files/FileReader.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With a single folder on the command line, output is a copy of source, and encipherFile compares
// the two to decide whether plain scripts may be removed.
struct Options {
    std::string key;
    bool gzip = false;
    bool removePlain = false;
    fs::path source;
    fs::path output;
};

bool parseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The value is taken only when another argument follows. A trailing "--key" falls through
        // to the dash test below and is refused as an unknown option, so the caller prints the
        // usage.
        if (arg == "--key" && i + 1 < argc) {
            options.key = argv[++i];
        } else if (arg == "--gzip") {
            options.gzip = true;
        } else if (arg == "--remove-plain") {
            options.removePlain = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 2) return false;
    options.source = positional[0];
    options.output = positional.size() == 2 ? fs::path(positional[1]) : options.source;
    return true;
}

bool gzipBytes(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    z_stream stream{};
    // Window bits 15 is zlib's largest window, and adding 16 makes it write a gzip header and
    // trailer instead of the zlib wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The output is sized for the worst case up front, because deflate is called once with
    // Z_FINISH and has no loop to supply more room. Anything but Z_STREAM_END then counts as
    // failure.
    out.resize(deflateBound(&stream, uLong(in.size())) + 32);
    stream.next_in = const_cast<unsigned char*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool readFile(const fs::path& path, std::vector<unsigned char>& bytes) {
    std::string contents;
    std::string error;
    if (!kite::FileReader::read(path.string(), contents, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    bytes.assign(contents.begin(), contents.end());
    return true;
}

bool writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code ec;
    // The error code is dropped on purpose of flow: if the folder is missing afterwards, opening
    // the stream fails and the final test reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so a late write error such as a full disk still shows in
    // the state tested next.
    out.close();
    return bool(out);
}

// Reads, optionally compresses, enciphers and writes one script. A false return has already been
// explained on standard error, and main counts it as one failure.
bool encipherFile(const Options& options, const fs::path& script) {
    std::vector<unsigned char> payload;
    if (!readFile(script, payload)) {
        fprintf(stderr, "cannot read %s\n", script.c_str());
        return false;
    }
    if (options.gzip) {
        std::vector<unsigned char> packed;
        if (!gzipBytes(payload, packed)) {
            fprintf(stderr, "cannot compress %s\n", script.c_str());
            return false;
        }
        payload.swap(packed);
    }
    // Tested after compression: with --gzip even an empty script has a header and trailer and
    // passes, while without it the script is skipped and counted as failed.
    if (payload.empty()) {
        fprintf(stderr, "skipping empty script %s: an enciphered script cannot be empty\n", script.c_str());
        return false;
    }
    const auto* key = reinterpret_cast<const unsigned char*>(options.key.data());
    std::vector<unsigned char> cipher =
        XxteaCipher::encrypt(payload.data(), uint32_t(payload.size()), key, uint32_t(options.key.size()));
    // The path below the source folder is kept, so "src/a/b.js" with output "out" is placed under
    // "out/a".
    const fs::path relative = fs::relative(script, options.source);
    const fs::path target = ModuleSource::companionName((options.output / relative).string());
    if (!writeFile(target, cipher)) {
        fprintf(stderr, "cannot write %s\n", target.c_str());
        return false;
    }
    // Reached only after the companion was written, so a failed script keeps its source. With a
    // different OUT_DIR, --remove-plain has no effect.
    if (options.removePlain && options.output == options.source) fs::remove(script);
    return true;
}

}  // namespace

constexpr const char* kUsage = "usage: kite-encipher-scripts [--key KEY] [--gzip] [--remove-plain] SRC_DIR [OUT_DIR]\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    if (!parseArguments(argc, argv, options)) {
        fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(options.source, ec)) {
        fprintf(stderr, "not a folder: %s\n", options.source.c_str());
        return 2;
    }
    // The list is completed before any file is written or removed, because changing a tree while a
    // recursive iterator walks it leaves open which entries it visits.
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::recursive_directory_iterator(options.source)) {
        if (entry.is_regular_file() && entry.path().extension() == ".js") scripts.push_back(entry.path());
    }
    int failures = 0;
    for (const auto& script : scripts) failures += encipherFile(options, script) ? 0 : 1;
    // With 10 scripts found and 2 failed this prints 8 enciphered, and the exit status is 1.
    printf("enciphered %zu scripts, %d failed\n", scripts.size() - size_t(failures), failures);
    return failures == 0 ? 0 : 1;
}
