/*
 * Defines the defaulted constructor and destructor of the abstract texture loader.
 */
#include "spine/runtime/TextureLoader.h"

namespace spine {

TextureLoader::TextureLoader() = default;
TextureLoader::~TextureLoader() = default;

}  // namespace spine
