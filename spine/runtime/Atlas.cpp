/*
 * Parses atlas text into pages and regions in one forward pass. A line without a colon names a
 * page or a region, and the key lines after it are peeked at, split and applied until a blank line
 * or another name. A blank line closes the current page, so the next name opens a new one. Regions
 * point at their page and are indexed by name for findRegion. The first line that does not fit
 * sets the error and clears all that was read, textures included.
 */
#include "spine/runtime/Atlas.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "spine/runtime/SpineExtension.h"
#include "spine/runtime/TextureLoader.h"

namespace spine {

namespace {

// A view into the atlas text with an exclusive end. It owns nothing, so whatever must outlive the
// text buffer is copied out with toString.
struct Span {
    const char* begin;
    const char* end;
    bool empty() const { return begin == end; }
    bool equals(const char* text) const {
        size_t n = std::strlen(text);
        return (size_t)(end - begin) == n && std::memcmp(begin, text, n) == 0;
    }
    String toString() const { return String(begin, (size_t)(end - begin)); }
};

// Strips control characters as well as spaces, which also removes the '\r' of Windows line ends.
// Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
// would be cut off names.
Span trim(Span s) {
    while (s.begin < s.end && (unsigned char)*s.begin <= ' ') s.begin++;
    while (s.end > s.begin && (unsigned char)s.end[-1] <= ' ') s.end--;
    return s;
}

// One trimmed line at a time.
class LineReader {
public:
    LineReader(const char* begin, const char* end) : _at(begin), _end(end) {}
    // A blank line gives true with an empty span; false means the text is used up. The newline is
    // stepped over after the span is taken, so a final newline adds no extra blank line.
    bool next(Span& line) {
        if (_at >= _end) return false;
        const char* start = _at;
        while (_at < _end && *_at != '\n') _at++;
        line = trim(Span{start, _at});
        if (_at < _end) _at++;
        return true;
    }
    bool peek(Span& line) {
        const char* saved = _at;
        bool has = next(line);
        _at = saved;
        return has;
    }

private:
    const char* _at;
    const char* _end;
};

// "key: a, b, c" split into the key and up to four trimmed values.
struct Entry {
    Span key;
    Span values[4];
    int count = 0;
};

// Only the first colon splits, so values may contain colons. Values after the fourth are dropped.
// The <= in the loop makes an empty last value count: "key:" gives one empty value, not none.
bool splitEntry(Span line, Entry& entry) {
    const char* colon = static_cast<const char*>(std::memchr(line.begin, ':', (size_t)(line.end - line.begin)));
    if (!colon) return false;
    entry.key = trim(Span{line.begin, colon});
    entry.count = 0;
    const char* at = colon + 1;
    while (at <= line.end && entry.count < 4) {
        const char* comma = at;
        while (comma < line.end && *comma != ',') comma++;
        entry.values[entry.count++] = trim(Span{at, comma});
        at = comma + 1;
    }
    return true;
}

bool parseInt(Span text, int& out) {
    // strtol needs a terminated string and the span has no terminator, so the text is copied; 15
    // characters plus the zero fill the buffer.
    if (text.empty() || text.end - text.begin > 15) return false;
    char buffer[16];
    size_t n = (size_t)(text.end - text.begin);
    std::memcpy(buffer, text.begin, n);
    buffer[n] = 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(buffer, &end, 10);
    // A nonzero *end means characters were left over, as in "12px". The range check comes before
    // the cast because long can be wider than int. out is untouched on failure.
    if (errno || *end || value < -1000000000L || value > 1000000000L) return false;
    out = (int)value;
    return true;
}

// The count must match exactly. A failure halfway leaves the earlier numbers in out, so callers
// parse into a local array and copy only on success.
bool parseInts(const Entry& entry, int count, int* out) {
    if (entry.count != count) return false;
    for (int i = 0; i < count; ++i) {
        if (!parseInt(entry.values[i], out[i])) return false;
    }
    return true;
}

bool parseFilter(Span text, TextureFilter& out) {
    // The position in this list is added to TextureFilter_Nearest, so the order must match the
    // enum.
    static const char* names[] = {"Nearest", "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest",
                                  "MipMapNearestLinear", "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i) {
        if (text.equals(names[i])) {
            out = (TextureFilter)(TextureFilter_Nearest + i);
            return true;
        }
    }
    return false;
}

bool parseFormat(Span text, Format& out) {
    // The position is cast straight to Format, so the order must match that enum's values from 0.
    static const char* names[] = {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"};
    for (int i = 0; i < 7; ++i) {
        if (text.equals(names[i])) {
            out = (Format)i;
            return true;
        }
    }
    return false;
}

bool parseBool(Span text, bool& out) {
    if (text.equals("true")) {
        out = true;
    } else if (text.equals("false")) {
        out = false;
    } else {
        return false;
    }
    return true;
}

// Returning false makes load give up the whole atlas, so it is kept for known keys with bad
// values.
bool applyPageEntry(AtlasPage& page, const Entry& e) {
    if (e.key.equals("size")) {
        int size[2];
        if (!parseInts(e, 2, size) || size[0] < 0 || size[1] < 0) return false;
        page.width = size[0];
        page.height = size[1];
    } else if (e.key.equals("format")) {
        return e.count == 1 && parseFormat(e.values[0], page.format);
    } else if (e.key.equals("filter")) {
        return e.count == 2 && parseFilter(e.values[0], page.minFilter) && parseFilter(e.values[1], page.magFilter);
    } else if (e.key.equals("repeat")) {
        if (e.count != 1) return false;
        Span r = e.values[0];
        if (!r.equals("none") && !r.equals("x") && !r.equals("y") && !r.equals("xy")) return false;
        // "x" repeats u and clamps v, "y" does the reverse, "xy" repeats both and "none" clamps
        // both.
        page.uWrap = r.equals("x") || r.equals("xy") ? TextureWrap_Repeat : TextureWrap_ClampToEdge;
        page.vWrap = r.equals("y") || r.equals("xy") ? TextureWrap_Repeat : TextureWrap_ClampToEdge;
    } else if (e.key.equals("pma")) {
        return e.count == 1 && parseBool(e.values[0], page.pma);
    }
    // Other keys (a scale, names of later exporters) carry nothing the runtime uses.
    return true;
}

bool applyRegionEntry(AtlasRegion& region, const Entry& e, bool& sawOriginal) {
    int v[4];
    if (e.key.equals("rotate")) {
        if (e.count != 1) return false;
        bool turned;
        // Both syntaxes meet here: "true" becomes 90 and "false" 0, while a number must be one of
        // the four right-angle turns, so "45" is an error.
        if (parseBool(e.values[0], turned)) {
            region.degrees = turned ? 90 : 0;
        } else if (!parseInt(e.values[0], region.degrees) ||
                   (region.degrees != 0 && region.degrees != 90 && region.degrees != 180 && region.degrees != 270)) {
            return false;
        }
        // True only for quarter turns, where width and height swap on the page; a turn of 180
        // leaves it false.
        region.rotate = region.degrees == 90 || region.degrees == 270;
    } else if (e.key.equals("xy")) {
        if (!parseInts(e, 2, v)) return false;
        region.x = v[0];
        region.y = v[1];
    } else if (e.key.equals("size")) {
        if (!parseInts(e, 2, v) || v[0] < 0 || v[1] < 0) return false;
        region.width = v[0];
        region.height = v[1];
    } else if (e.key.equals("bounds")) {
        if (!parseInts(e, 4, v) || v[2] < 0 || v[3] < 0) return false;
        region.x = v[0];
        region.y = v[1];
        region.width = v[2];
        region.height = v[3];
    } else if (e.key.equals("orig")) {
        if (!parseInts(e, 2, v) || v[0] < 0 || v[1] < 0) return false;
        region.originalWidth = v[0];
        region.originalHeight = v[1];
        // Tells load not to replace the original size with the packed one.
        sawOriginal = true;
    } else if (e.key.equals("offset")) {
        if (!parseInts(e, 2, v)) return false;
        region.offsetX = (float)v[0];
        region.offsetY = (float)v[1];
    } else if (e.key.equals("offsets")) {
        if (!parseInts(e, 4, v) || v[2] < 0 || v[3] < 0) return false;
        region.offsetX = (float)v[0];
        region.offsetY = (float)v[1];
        region.originalWidth = v[2];
        region.originalHeight = v[3];
        sawOriginal = true;
    } else if (e.key.equals("index")) {
        return e.count == 1 && parseInt(e.values[0], region.index);
    } else if (e.key.equals("split") || e.key.equals("pad")) {
        if (!parseInts(e, 4, v)) return false;
        Vector<int>& target = e.key.equals("split") ? region.splits : region.pads;
        // A repeated line replaces the earlier four numbers instead of adding to them.
        target.clear();
        for (int i = 0; i < 4; ++i) target.add(v[i]);
    }
    return true;
}

// Needs the page size, so a page without one leaves the UVs at 0 rather than dividing by zero. A
// quarter turn swaps the covered sides: a 100 by 50 region at 10, 20 turned by 90 on a 200 by 200
// page covers 50 by 100, giving u 0.05, v 0.1, u2 0.3 and v2 0.6.
void computeUVs(AtlasRegion& region, const AtlasPage& page) {
    if (page.width <= 0 || page.height <= 0) return;
    float w = (float)page.width, h = (float)page.height;
    bool turned = region.degrees == 90 || region.degrees == 270;
    float coveredWidth = (float)(turned ? region.height : region.width);
    float coveredHeight = (float)(turned ? region.width : region.height);
    region.u = region.x / w;
    region.v = region.y / h;
    region.u2 = (region.x + coveredWidth) / w;
    region.v2 = (region.y + coveredHeight) / h;
}

String lineError(const char* what, Span line) {
    String error(what);
    error.append(": ");
    error.append(line.toString());
    return error;
}

}  // namespace

Atlas::Atlas(const String& path, TextureLoader* textureLoader, bool createTexture) : _textureLoader(textureLoader) {
    int length = 0;
    char* data = SpineExtension::readFile(path, &length);
    if (!data) {
        _error = "Atlas file could not be read: ";
        _error.append(path);
        return;
    }
    int slash = path.lastIndexOf('/');
    // Page images are looked for beside the atlas file: "a/b/hero.atlas" gives "a/b".
    String dir = slash >= 0 ? path.substring(0, (size_t)slash) : String("");
    load(data, data + length, dir.buffer(), createTexture);
    // The buffer can go now because load copied the names into Strings.
    SpineExtension::free(data, __FILE__, __LINE__);
}

Atlas::Atlas(const char* data, int length, const char* dir, TextureLoader* textureLoader, bool createTexture)
    : _textureLoader(textureLoader) {
    // A length of 0 is accepted and gives an atlas with no pages and no error.
    if (!data || length < 0) {
        _error = "Atlas data is missing";
        return;
    }
    load(data, data + length, dir, createTexture);
}

// Unloading goes through the texture loader, so a loader passed in must outlive the atlas.
Atlas::~Atlas() { clear(); }

void Atlas::clear() {
    for (size_t i = 0; i < _pages.size(); ++i) {
        // The texture hangs on the page, so it is unloaded before the page is deleted. Pages that
        // never got one are skipped.
        if (_textureLoader && _pages[i]->getRendererObject()) _textureLoader->unload(_pages[i]->getRendererObject());
        delete _pages[i];
    }
    _pages.clear();
    for (size_t i = 0; i < _regions.size(); ++i) delete _regions[i];
    _regions.clear();
    // The index holds positions in _regions, which mean nothing once the list is empty.
    _regionIndex.reset(0);
}

void Atlas::load(const char* begin, const char* end, const char* dir, bool createTexture) {
    LineReader reader(begin, end);
    // Null means that the next name line is a page; otherwise it is a region of this page.
    AtlasPage* page = nullptr;
    Span line;
    while (reader.next(line)) {
        if (line.empty()) {
            page = nullptr;
            continue;
        }
        Entry entry;
        if (!page) {
            if (splitEntry(line, entry)) {
                // Atlas-wide entries of later exporters before the first page.
                if (_pages.size() == 0) continue;
                _error = lineError("Atlas page name expected", line);
                clear();
                return;
            }
            page = new (__FILE__, __LINE__) AtlasPage(line.toString());
            page->index = (int)_pages.size();
            Span next;
            while (reader.peek(next) && !next.empty() && splitEntry(next, entry)) {
                reader.next(next);
                if (!applyPageEntry(*page, entry)) {
                    // The page is not in _pages yet, so clear would not free it.
                    delete page;
                    _error = lineError("Bad atlas page line", next);
                    clear();
                    return;
                }
            }
            String texturePath(dir && *dir ? dir : "");
            if (!texturePath.isEmpty()) texturePath.append("/");
            texturePath.append(page->name);
            page->texturePath = texturePath;
            _pages.add(page);
            // Loading waits until the page's entries are applied, so the loader sees its filters
            // and wraps. The page is already listed, so clear can unload the texture if a later
            // line fails.
            if (createTexture && _textureLoader) _textureLoader->load(*page, texturePath);
            continue;
        }
        if (splitEntry(line, entry)) {
            _error = lineError("Atlas region name expected", line);
            clear();
            return;
        }
        AtlasRegion* region = new (__FILE__, __LINE__) AtlasRegion();
        region->page = page;
        region->name = line.toString();
        bool sawOriginal = false;
        Span next;
        // Peeking leaves the line that ends the block to the outer loop, which must see a blank
        // line to close the page or a name to start the next region.
        while (reader.peek(next) && !next.empty() && splitEntry(next, entry)) {
            reader.next(next);
            if (!applyRegionEntry(*region, entry, sawOriginal)) {
                // As with a page, the region is not listed yet and must be deleted here.
                delete region;
                _error = lineError("Bad atlas region line", next);
                clear();
                return;
            }
        }
        // Without an original size nothing was trimmed, so the packed size stands for it. This
        // waits for all the entries because their order is not fixed.
        if (!sawOriginal) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        computeUVs(*region, *page);
        _regions.add(region);
        _regionIndex.add(region->name, (int)_regions.size() - 1);
    }
}

AtlasRegion* Atlas::findRegion(const String& name) {
    // The result is a position in _regions, so reordering or removing regions after load would
    // make names find the wrong one.
    int index = _regionIndex.find(name, [this](int i) -> const String& { return _regions[i]->name; });
    return index < 0 ? nullptr : _regions[index];
}

}  // namespace spine
