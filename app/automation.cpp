#include "app/automation.h"

#include <istream>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/field_access.h"
#include "platform/scene/type_registry.h"
#include "platform/graphics/offscreen_target.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"

namespace rolvand::app {
namespace {

using Json = nlohmann::json;
constexpr float FRAME_TIME = 1.0f / 60.0f;

struct Failure {
    std::string message;
};

const std::string& Text(const Json& command, const char* key)
{
    if (!command.contains(key) || !command[key].is_string())
        throw Failure{std::string("\"") + key + "\" must be a string"};
    return command[key].get_ref<const std::string&>();
}

float Number(const Json& command, const char* key)
{
    if (!command.contains(key) || !command[key].is_number())
        throw Failure{std::string("\"") + key + "\" must be a number"};
    return command[key].get<float>();
}

platform::Component* FirstOfType(const std::string& typeName)
{
    platform::Component* found = nullptr;
    platform::World::Current().ForEachLiveObject([&](platform::SceneObject& o) {
        if (!found && o.ActiveInHierarchy())
            found = o.GetComponentByTypeName(typeName);
    });
    return found;
}

// The component a command names: by object path and component type, or the first active one of a type.
platform::Component& Target(const Json& command)
{
    if (command.contains("object")) {
        platform::SceneObject* object = platform::FindObjectByPath(Text(command, "object"));
        if (!object)
            throw Failure{"no object '" + Text(command, "object") + "'"};
        const std::string type = command.contains("component") ? Text(command, "component")
                                 : command.contains("type")     ? Text(command, "type")
                                                                : throw Failure{"name the \"component\""};
        platform::Component* c = object->GetComponentByTypeName(type);
        if (!c)
            throw Failure{"'" + Text(command, "object") + "' has no " + type};
        return *c;
    }
    platform::Component* c = FirstOfType(Text(command, "type"));
    if (!c)
        throw Failure{"no active " + Text(command, "type")};
    return *c;
}

void Step(platform::Runtime& runtime, int frames)
{
    for (int i = 0; i < frames; ++i)
        runtime.Frame(FRAME_TIME);
}

Json Run(platform::Runtime& runtime, const Json& command, bool& quit)
{
    const std::string& cmd = Text(command, "cmd");
    Json answer = {{"ok", true}};
    if (cmd == "step") {
        const int frames = command.contains("frames") ? static_cast<int>(Number(command, "frames")) : 1;
        if (frames < 0 || frames > 1'000'000)
            throw Failure{"\"frames\" must be 0 .. 1000000"};
        Step(runtime, frames);
        answer["frame"] = platform::Time::FrameCount();
        answer["time"] = platform::Time::Now();
    } else if (cmd == "pointer") {
        const std::string& action = Text(command, "action");
        if (action != "down" && action != "move" && action != "up")
            throw Failure{"\"action\" is down, move or up"};
        const glm::vec2 at{Number(command, "x"), Number(command, "y")};
        const bool pressed = action == "down" || (action == "move" && platform::Input::PointerHeld());
        platform::Input::Feed(action == "up" ? false : pressed || action == "down", at);
    } else if (cmd == "tap") {
        // "index" picks one of several objects on the same path (the tiles of a list), in scene order.
        platform::SceneObject* object = nullptr;
        if (command.contains("index")) {
            int index = static_cast<int>(Number(command, "index"));
            platform::World::Current().ForEachLiveObject([&](platform::SceneObject& o) {
                if (!object && o.ActiveInHierarchy() && platform::PathOf(o) == Text(command, "object") && index-- == 0)
                    object = &o;
            });
        } else {
            object = platform::FindObjectByPath(Text(command, "object"));
        }
        auto* rect = object ? object->GetComponent<platform::RectTransform>() : nullptr;
        if (!rect || !object->ActiveInHierarchy())
            throw Failure{"no active UI object '" + Text(command, "object") + "'"};
        const glm::vec2 at = rect->ScreenRect().Center();
        platform::Input::Feed(true, at);
        Step(runtime, 1);
        platform::Input::Feed(false, at);
        Step(runtime, 1);
        answer["x"] = at.x;
        answer["y"] = at.y;
    } else if (cmd == "get" || cmd == "set") {
        platform::Component& c = Target(command);
        std::string error;
        if (cmd == "get") {
            const auto value = platform::ReadFieldJson(c, Text(command, "field"), error);
            if (!value)
                throw Failure{error};
            answer["value"] = Json::parse(*value);
        } else {
            if (!command.contains("value"))
                throw Failure{"\"value\" is missing"};
            if (!platform::WriteFieldJson(c, Text(command, "field"), command["value"].dump(), error))
                throw Failure{error};
        }
    } else if (cmd == "call") {
        platform::Component& c = Target(command);
        const platform::MethodInfo* method = c.Type().FindMethod(Text(command, "method"));
        if (!method)
            throw Failure{c.Type().name + " has no method '" + Text(command, "method") + "'"};
        platform::CallbackArgument argument;
        argument.kind = method->argument;
        using Kind = platform::CallbackArgument::Kind;
        const Json a = command.contains("argument") ? command["argument"] : Json();
        switch (method->argument) {
        case Kind::None: break;
        case Kind::Bool: argument.boolValue = a.is_boolean() && a.get<bool>(); break;
        case Kind::Int: argument.intValue = a.is_number() ? a.get<int>() : 0; break;
        case Kind::Float: argument.floatValue = a.is_number() ? a.get<float>() : 0.0f; break;
        case Kind::String: argument.stringValue = a.is_string() ? a.get<std::string>() : ""; break;
        case Kind::Object:
            argument.objectValue = a.is_string() ? platform::FindObjectByPath(a.get<std::string>()) : nullptr;
            break;
        }
        method->call(c.Type().componentAddress(c), argument);
    } else if (cmd == "store") {
        answer["value"] = platform::Store::Current().GetInt(Text(command, "key"), 0);
        answer["present"] = platform::Store::Current().HasKey(Text(command, "key"));
    } else if (cmd == "list") {
        const std::string& type = Text(command, "type");
        Json objects = Json::array();
        platform::World::Current().ForEachLiveObject([&](platform::SceneObject& o) {
            if (o.ActiveInHierarchy() && o.GetComponentByTypeName(type))
                objects.push_back(platform::PathOf(o));
        });
        answer["objects"] = objects;
    } else if (cmd == "load") {
        platform::World& world = platform::World::Current();
        if (command.contains("level")) {
            const int level = static_cast<int>(Number(command, "level"));
            if (level < 0 || level >= static_cast<int>(world.BuildList().size()))
                throw Failure{"no scene " + std::to_string(level) + " in the build"};
            world.RequestLoad(level);
        } else {
            const std::string& scene = Text(command, "scene");
            if (scene.find('/') != std::string::npos || scene.find("..") != std::string::npos)
                throw Failure{"a scene is named by its file name"};
            world.RequestLoadFile(scene);
        }
        Step(runtime, 1);
        answer["scene"] = world.ActiveScene().Name();
    } else if (cmd == "screenshot") {
        if (!platform::RenderFramesToPng(runtime, 1, Text(command, "file"), 540, 960))
            throw Failure{"the picture could not be made (see the log)"};
    } else if (cmd == "quit") {
        quit = true;
    } else {
        throw Failure{"no command '" + cmd + "'"};
    }
    return answer;
}

}  // namespace

int RunAutomation(platform::Runtime& runtime, std::istream& in, std::ostream& out)
{
    // The screen of the window and of the screenshots, so that pointer positions and pictures agree.
    platform::Input::SetScreenSize(540, 960);
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Json answer;
        try {
            const Json command = Json::parse(line);
            if (!command.is_object())
                throw Failure{"a command is a JSON object"};
            answer = Run(runtime, command, quit);
        } catch (const Failure& f) {
            answer = {{"ok", false}, {"error", f.message}};
        } catch (const Json::exception& e) {
            answer = {{"ok", false}, {"error", std::string("not a valid command: ") + e.what()}};
        }
        out << answer.dump() << '\n' << std::flush;
    }
    runtime.AppQuit();
    return 0;
}

}  // namespace rolvand::app
