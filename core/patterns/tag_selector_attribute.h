#pragma once

namespace Pelmora::Core {

// Marks a string field that holds a tag, for editor tools that offer the project's tag list. Nothing reads it
// at run time.
struct TagSelectorAttribute {
    bool UseDefaultTagFieldDrawer = false;
};

}  // namespace Pelmora::Core
