/*
 * Builds shader programs on demand from named templates and keeps them for reuse. A request
 * combines the template's name hash with the caller's defines hash into one key; on a miss, both
 * sources are generated, compiled, linked and stored under that key. Generation first puts numbers
 * in place of integer define names, then unrolls the marked loops, and last inserts the #define
 * lines. That order matters, because loop bounds may be given as define names and the unroller
 * reads only digits. Templates must be defined before a program is requested from them.
 */
#include "renderer/core/ProgramLib.h"

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RendererLog.h"

#include <cctype>
#include <climits>
#include <set>

namespace kite {
namespace renderer {

namespace {

// One counter serves all libraries, so ids start at 1 and do not repeat between them.
int32_t nextTemplateId() {
    static int32_t counter = 0;
    return ++counter;
}

// The cast matters: the ctype functions are undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string defineValueText(const Value& value) {
    if (value.getType() == Value::Type::BOOLEAN) return value.toBool() ? "1" : "0";
    return std::to_string(value.toUnsigned());
}

// Visits every name once, from the last map to the first, so later maps win.
template <typename Visit>
void visitWinningDefines(const ProgramLib::DefineMaps& defineMaps, Visit visit) {
    // For the maps {A: 1} and {A: 2, B: 3}, A is visited with 2 and B with 3; the first map's A is
    // then skipped as seen.
    std::set<std::string> seen;
    for (auto map = defineMaps.rbegin(); map != defineMaps.rend(); ++map) {
        if (*map == nullptr) continue;
        for (const auto& entry : **map) {
            if (seen.insert(entry.first).second) visit(entry.first, entry.second);
        }
    }
}

// Reads the decimal digits at pos; false when there are none or they overflow an int.
bool readBound(const std::string& text, size_t& pos, int64_t& out) {
    size_t start = pos;
    out = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        out = out * 10 + (text[pos] - '0');
        // Clamping to one past INT32_MAX keeps the 64-bit value from overflowing however many
        // digits follow. The digits still count as read, and expandLoop rejects the range.
        if (out > INT32_MAX) out = INT32_MAX + int64_t(1);
        ++pos;
    }
    return pos > start;
}

void skipSpaces(const std::string& text, size_t& pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
}

// Moves pos only on a match. pos must not exceed the text's size, or compare throws; a text that
// ends early simply does not match.
bool expect(const std::string& text, size_t& pos, const char* literal) {
    const size_t length = std::char_traits<char>::length(literal);
    if (text.compare(pos, length, literal) != 0) return false;
    pos += length;
    return true;
}

struct LoopHeader {
    std::string variable;
    int64_t begin = 0;
    int64_t end = 0;
    size_t bodyStart = 0;
};

// "#pragma for <word> in range(<digits>, <digits>)" starting at pos.
bool parseLoopHeader(const std::string& text, size_t pos, LoopHeader& header) {
    if (!expect(text, pos, "#pragma for ")) return false;
    const size_t wordStart = pos;
    while (pos < text.size() && isIdentifierChar(text[pos])) ++pos;
    if (pos == wordStart) return false;
    header.variable = text.substr(wordStart, pos - wordStart);
    if (!expect(text, pos, " in range(")) return false;
    skipSpaces(text, pos);
    if (!readBound(text, pos, header.begin)) return false;
    skipSpaces(text, pos);
    if (!expect(text, pos, ",")) return false;
    skipSpaces(text, pos);
    if (!readBound(text, pos, header.end)) return false;
    skipSpaces(text, pos);
    if (!expect(text, pos, ")")) return false;
    header.bodyStart = pos;
    return true;
}

// Searching resumes after each match in the source, so inserted text is not scanned again. The
// pattern must not be empty, or the search would never advance.
std::string replaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
    std::string out;
    size_t from = 0;
    for (size_t found = text.find(pattern); found != std::string::npos; found = text.find(pattern, from)) {
        out.append(text, from, found - from);
        out += replacement;
        from = found + pattern.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string expandLoop(const LoopHeader& header, const std::string& body) {
    // An oversized bound logs an error and the block is dropped, while the source around it stays.
    if (header.begin > INT32_MAX || header.end > INT32_MAX) {
        rendererLog('E', 139, "Unroll For Loops Error: begin and end of range must be an int num.");
        return std::string();
    }
    const std::string placeholder = "{" + header.variable + "}";
    std::string out;
    // The end is exclusive: range(0, 2) gives copies for 0 and 1, and range(3, 3) gives none. Only
    // the name in braces is replaced, so a bare i in the body stays.
    for (int64_t i = header.begin; i < header.end; ++i) out += replaceAll(body, placeholder, std::to_string(i));
    return out;
}

}  // namespace

ProgramLib::ProgramLib(DeviceGraphics* device, std::vector<Template>& templates) : _device(device) {
    if (_device != nullptr) _device->retain();
    _templates.max_load_factor(1.0f);
    _cache.max_load_factor(1.0f);
    for (Template& each : templates) define(each.name, each.vert, each.frag, each.defines);
}

ProgramLib::~ProgramLib() {
    // The cache owns one reference to each program, and these go before the library gives up its
    // device. _lastProgram is a plain alias of a cached entry and needs no release.
    for (auto& entry : _cache) entry.second->release();
    if (_device != nullptr) _device->release();
}

void ProgramLib::define(const std::string& name, const std::string& vert, const std::string& frag,
                        ValueVector& defines) {
    const uint64_t nameHash = hashName(name);
    if (_templates.count(nameHash) != 0) {
        rendererLog('W', 194, "Failed to define shader %s: already exists.", name.c_str());
        return;
    }
    Template stored;
    stored.id = nextTemplateId();
    unsigned int offset = 0;
    for (Value& each : defines) {
        // Counts every entry, map or not, so the number is the position in the list: a map, a
        // plain value and a map get 1, none and 3.
        ++offset;
        if (each.getType() == Value::Type::MAP) each.getMap()["_offset"] = Value(offset);
    }
    stored.name = name;
    stored.vert = vert;
    stored.frag = frag;
    stored.defines = defines;
    _templates.emplace(nameHash, std::move(stored));
}

// The caller must derive definesKey from the same defineMaps, as Pass::collectDefines does. On a
// hit the maps are not looked at, so a mismatched key would return a program built for other
// defines.
Program* ProgramLib::getProgram(uint64_t nameHash, uint64_t definesKey, const DefineMaps& defineMaps) {
    const uint64_t key = combineHash(combineHash(0, nameHash), definesKey);
    // A shortcut for repeated requests. It remembers the last program built, as a hit in the cache
    // below does not update it.
    if (_lastProgram != nullptr && _lastProgram->getKey() == key) return _lastProgram;
    auto cached = _cache.find(key);
    if (cached != _cache.end()) return cached->second;
    auto found = _templates.find(nameHash);
    if (found == _templates.end()) {
        _lastProgram = nullptr;
        return nullptr;
    }
    const std::string vert = generateSource(found->second.vert, defineMaps);
    const std::string frag = generateSource(found->second.frag, defineMaps);
    auto* program = new Program();
    program->init(_device, vert.c_str(), frag.c_str());
    program->link();
    program->setKey(key);
    // The reference from new passes to the cache, so callers get a borrowed pointer and must
    // retain it to keep it beyond the library.
    _cache.emplace(key, program);
    _lastProgram = program;
    return program;
}

std::string ProgramLib::generateSource(const std::string& templateSource, const DefineMaps& defineMaps) {
    // With N as integer 3, "range(0, N)" becomes "range(0, 3)" before the loop is parsed. The
    // #define lines are added after this step, or their own names would be replaced as well.
    const std::string body = unrollLoops(replaceMacroNumbers(templateSource, defineMaps));
    const std::string defines = definesText(defineMaps);
    // GLSL accepts "#version" only as the first line, so the defines go after it.
    size_t start = 0;
    skipSpaces(body, start);
    if (body.compare(start, 8, "#version") != 0) return defines + body;
    size_t lineEnd = body.find('\n', start);
    lineEnd = lineEnd == std::string::npos ? body.size() : lineEnd + 1;
    std::string out = body.substr(0, lineEnd);
    // A source that ends on its "#version" line without a newline needs one, or the first #define
    // would join that line.
    if (out.back() != '\n') out += '\n';
    return out + defines + body.substr(lineEnd);
}

std::string ProgramLib::definesText(const DefineMaps& defineMaps) {
    std::string text;
    visitWinningDefines(defineMaps, [&](const std::string& name, const Value& value) {
        text += "#define " + name + " " + defineValueText(value) + "\n";
    });
    return text + "\n";
}

std::string ProgramLib::replaceMacroNumbers(const std::string& source, const DefineMaps& defineMaps) {
    std::unordered_map<std::string, std::string> numbers;
    visitWinningDefines(defineMaps, [&](const std::string& name, const Value& value) {
        // Booleans and other types are left for the GLSL preprocessor, which sees them through the
        // #define lines.
        if (value.getType() == Value::Type::INTEGER) numbers.emplace(name, std::to_string(value.toInt()));
        if (value.getType() == Value::Type::UNSIGNED) numbers.emplace(name, std::to_string(value.toUnsigned()));
    });
    if (numbers.empty()) return source;
    // Whole identifiers only: a define named N must not touch "N2", "MAX_N" or "vNormal".
    std::string out;
    out.reserve(source.size());
    size_t pos = 0;
    while (pos < source.size()) {
        const char c = source[pos];
        if (isIdentifierStart(c)) {
            size_t end = pos + 1;
            while (end < source.size() && isIdentifierChar(source[end])) ++end;
            const std::string word = source.substr(pos, end - pos);
            auto number = numbers.find(word);
            out += number == numbers.end() ? word : number->second;
            pos = end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // A number such as 1e5 or 2u holds letters that are not identifiers.
            size_t end = pos + 1;
            while (end < source.size() && (isIdentifierChar(source[end]) || source[end] == '.')) ++end;
            out.append(source, pos, end - pos);
            pos = end;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

std::string ProgramLib::unrollLoops(const std::string& source) {
    static const std::string kLoopStart = "#pragma for ";
    static const std::string kLoopEnd = "#pragma endFor";
    std::string out;
    size_t from = 0;
    size_t search = source.find(kLoopStart);
    while (search != std::string::npos) {
        LoopHeader header;
        size_t endMarker = std::string::npos;
        if (parseLoopHeader(source, search, header)) endMarker = source.find(kLoopEnd, header.bodyStart + 1);
        if (endMarker == std::string::npos) {
            // A malformed header or one with no end marker stays in the output as it is: from does
            // not move, so a later append copies it.
            search = source.find(kLoopStart, search + 1);
            continue;
        }
        out.append(source, from, search - from);
        out += expandLoop(header, source.substr(header.bodyStart, endMarker - header.bodyStart));
        from = endMarker + kLoopEnd.size();
        search = source.find(kLoopStart, from);
    }
    out.append(source, from, std::string::npos);
    return out;
}

}  // namespace renderer
}  // namespace kite
