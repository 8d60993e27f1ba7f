#pragma once

namespace Pelmora::Core {

// Registers the library's components with the type registry.
void RegisterCoreTypes();

}  // namespace Pelmora::Core
