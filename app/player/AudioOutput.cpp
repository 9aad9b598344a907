#include "app/player/AudioOutput.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>

namespace kite {
namespace player {

namespace {

constexpr const char* kWavePrefix = "wave:";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The settings file lives as long as the player: OpenAL Soft reads it when it first opens
// a device, which may be late.
class SettingsFile {
public:
    ~SettingsFile() {
        if (!path.empty()) unlink(path.c_str());
    }
    std::string path;
};

SettingsFile settingsFile;

std::string temporaryFolder() {
    const char* base = getenv("TMPDIR");
    return base != nullptr && base[0] == '/' ? base : "/tmp";
}

}  // namespace

bool AudioOutput::isValidChoice(const std::string& choice) {
    if (choice == "null" || choice == "system") return true;
    return startsWith(choice, kWavePrefix) && choice.size() > std::string(kWavePrefix).size();
}

bool AudioOutput::apply(const std::string& choice, bool windowed, std::string& error) {
    if (choice.empty()) {
        if (getenv("ALSOFT_DRIVERS") != nullptr || getenv("ALSOFT_CONF") != nullptr) return true;
        if (!windowed) setenv("ALSOFT_DRIVERS", "null", 1);
        return true;
    }
    if (choice == "null") {
        unsetenv("ALSOFT_CONF");
        setenv("ALSOFT_DRIVERS", "null", 1);
        return true;
    }
    if (choice == "system") {
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_CONF");
        return true;
    }
    return useWaveWriter(choice.substr(std::string(kWavePrefix).size()), error);
}

std::string AudioOutput::unwritableWaveFile(const std::string& choice) {
    if (!startsWith(choice, kWavePrefix)) return "";
    const std::string file = choice.substr(std::string(kWavePrefix).size());
    // A file made only to find out is taken away again: the writer makes its own when
    // the first sound device opens, which a silent game never does.
    int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        close(descriptor);
        unlink(file.c_str());
        return "";
    }
    if (errno == EEXIST) descriptor = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return file;
    close(descriptor);
    return "";
}

bool AudioOutput::useWaveWriter(const std::string& file, std::string& error) {
    std::string pattern = temporaryFolder() + "/kite-player-openal-XXXXXX";
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) {
        error = "cannot write the wave writer's settings in " + temporaryFolder();
        return false;
    }
    settingsFile.path = pattern;
    // Short periods: the sound is mixed, and a source seen to stop, close to real time.
    const std::string settings = "[general]\ndrivers=wave\nperiod_size=256\n\n[wave]\nfile=" + file + "\n";
    const bool written = write(descriptor, settings.data(), settings.size()) == static_cast<ssize_t>(settings.size());
    close(descriptor);
    if (!written) {
        error = "cannot write the wave writer's settings in " + pattern;
        return false;
    }
    // The environment's driver list would win over the file's.
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSOFT_CONF", pattern.c_str(), 1);
    return true;
}

}  // namespace player
}  // namespace kite
