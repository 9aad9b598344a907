#pragma once

#include <string>

namespace kite {
namespace player {

// Where the player's OpenAL sound goes, set before the first device opens:
//   null        OpenAL Soft's null device (mixed in real time, heard nowhere)
//   wave:FILE   OpenAL Soft's wave writer, into FILE (real-time paced)
//   system      the machine's sound server or card
// Without a choice, an ALSOFT_DRIVERS or ALSOFT_CONF of the environment holds; otherwise
// a headless player is silent and a windowed one uses the machine's sound.
class AudioOutput {
public:
    static bool isValidChoice(const std::string& choice);
    // False with a message when the wave writer's settings cannot be written.
    static bool apply(const std::string& choice, bool windowed, std::string& error);
    // The wave writer's file when the choice names one that cannot be written (its folder
    // is missing or refuses it); empty otherwise. The writer itself would stay silent.
    static std::string unwritableWaveFile(const std::string& choice);

private:
    static bool useWaveWriter(const std::string& file, std::string& error);
};

}  // namespace player
}  // namespace kite
