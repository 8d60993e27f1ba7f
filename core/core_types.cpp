#include "core/core_types.h"

namespace Pelmora::Core {

void RegisterCoreTypes() {}

}  // namespace Pelmora::Core
