#pragma once

#include "text-and-canvas/label/LabelLayoutInfo.h"
#include "text-and-canvas/label/TTFLabelAtlas.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kite {

// Shares atlases between labels of the same font file, whole size and style, without
// keeping any alive: the last label to drop one destroys it. Main thread only.
class TTFLabelAtlasCache {
public:
    static TTFLabelAtlasCache* getInstance();

    // Null when the font cannot be opened or the size is not a usable number.
    std::shared_ptr<TTFLabelAtlas> load(const std::string& fontPath, const LabelLayoutInfo* layoutInfo,
                                        float fontSize);
    // "s:<size>/sdf:<0|1>/p:<full path>", never cut short however long the path.
    std::string makeKey(const std::string& fontPath, int32_t fontSize, const LabelLayoutInfo* layoutInfo) const;

private:
    TTFLabelAtlasCache();

    std::unordered_map<std::string, std::weak_ptr<TTFLabelAtlas>> _cache;
};

}  // namespace kite
