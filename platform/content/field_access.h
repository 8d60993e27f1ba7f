#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Component;

// A component's registered fields read and written by name, as JSON text: for the automation interface and
// tools. Values have the content files' forms (numbers, [x, y, z], "#rrggbb", enum names, {"record": id}); an
// object reference reads as {"object": "Root/Child/Path"} (or null) and is written the same way.
// Errors (no such field, a value of the wrong form) come back in `error`; nothing changes then.
std::optional<std::string> ReadFieldJson(Component& component, std::string_view field, std::string& error);
bool WriteFieldJson(Component& component, std::string_view field, std::string_view json, std::string& error);

// "Root/Child/Grand": a live object by the names on its path from a root of the loaded scenes.
class SceneObject;
SceneObject* FindObjectByPath(std::string_view path);
std::string PathOf(const SceneObject& object);

}  // namespace platform
