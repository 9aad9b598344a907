#include "renderer/gfx/GLDispatch.h"

namespace kite {
namespace renderer {

GLDispatch gl = GLDispatch::direct();

}  // namespace renderer
}  // namespace kite
