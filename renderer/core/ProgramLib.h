#pragma once

#include "foundation/Ref.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;
class Program;

// Turns shader templates into linked programs: the source text is generated for exactly
// the define values a pass asks with, marked loops are unrolled, and each (template,
// defines) pair is compiled and linked once and then cached.
class ProgramLib final {
public:
    struct Template {
        int32_t id = 0;
        std::string name;
        std::string vert;
        std::string frag;
        ValueVector defines;
    };

    // Ordered by name, so generated sources and keys do not depend on insertion order.
    using DefineMap = std::map<std::string, Value>;
    // Later maps win over earlier ones for the same name.
    using DefineMaps = std::vector<const DefineMap*>;

    ProgramLib(DeviceGraphics* device, std::vector<Template>& templates);
    ~ProgramLib();
    ProgramLib(const ProgramLib&) = delete;
    ProgramLib& operator=(const ProgramLib&) = delete;

    // Numbers the define maps ("_offset", from 1) in the caller's list as well as in the
    // stored copy. A second definition of a name is refused; the first one stays.
    void define(const std::string& name, const std::string& vert, const std::string& frag, ValueVector& defines);
    // Null when no template has the name hash. A program that failed to link is cached
    // and returned all the same, so its error is reported once.
    Program* getProgram(uint64_t nameHash, uint64_t definesKey, const DefineMaps& defineMaps);

    // The source a program variant is compiled from: defines after any "#version" line,
    // define names used as numbers replaced, and loops unrolled.
    static std::string generateSource(const std::string& templateSource, const DefineMaps& defineMaps);
    static std::string definesText(const DefineMaps& defineMaps);
    static std::string replaceMacroNumbers(const std::string& source, const DefineMaps& defineMaps);
    static std::string unrollLoops(const std::string& source);

private:
    DeviceGraphics* _device;
    std::unordered_map<uint64_t, Template> _templates;
    std::unordered_map<uint64_t, Program*> _cache;
    Program* _lastProgram = nullptr;
};

}  // namespace renderer
}  // namespace kite
