/*
 * Gives the abstract loader interface its default constructor and destructor.
 */
#include "spine/runtime/AttachmentLoader.h"

namespace spine {

AttachmentLoader::AttachmentLoader() = default;
AttachmentLoader::~AttachmentLoader() = default;

}  // namespace spine
