#pragma once

#include <string>
#include <vector>

namespace spine {
class SkeletonData;
}

namespace kite {
namespace spinetool {

// Writes skeleton data in the 3.8 binary export format, for test fixtures: the binary
// reader must read back what the JSON reader read. Bézier curves are recovered from their
// samples. With nonessential off, colours of non-drawn attachments, edges, sizes, fps and
// paths are left out as the exporter leaves them out.
bool writeSkeletonBinary(spine::SkeletonData& data, bool nonessential, std::vector<unsigned char>& out,
                         std::string& error);

}  // namespace spinetool
}  // namespace kite
