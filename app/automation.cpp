/*
 * Reads JSON commands from a stream one line at a time, runs each against the live game and writes
 * one line of JSON back. The loop parses a line and hands the object to a dispatcher, which picks
 * a branch by "cmd" and takes its arguments through small checking helpers. Helpers and branches
 * refuse by throwing, and the loop turns the throw into an error answer, so a bad command does not
 * end the session. The loop runs no frames itself: the game stands still between commands and
 * moves on only in those that run frames.
 */
#include "app/automation.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/content_database.h"
#include "platform/content/field_access.h"
#include "platform/content/json_limits.h"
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

// Carries the text of a refused command up to RunAutomation. It does not derive from
// std::exception, so the handler for Failure there is the one that catches it.
struct Failure {
    std::string message;
};

// Deeper than any command needs; without a bound a hostile line nests until writing it back overflows the stack.
constexpr int MAX_COMMAND_DEPTH = 64;
// Screen positions and float arguments: a pixel or a tuning value far beyond this is a typo or an attack.
constexpr double MAX_COORDINATE = 1e6;

// Answers quote what they were given, which need not be UTF-8: invalid bytes become U+FFFD rather than a throw.
std::string Serialise(const Json& answer) { return answer.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json ParseCommand(const std::string& line)
{
    // The depth is measured on the raw text, before parse builds a tree from it.
    if (platform::JsonNestingDepth(line, false, MAX_COMMAND_DEPTH) > MAX_COMMAND_DEPTH)
        throw Failure{"the command nests deeper than " + std::to_string(MAX_COMMAND_DEPTH) + " levels"};
    return Json::parse(line);
}

// The reference points into the command, so it is good only as long as that object lives;
// RunAutomation keeps the command for the whole of Run.
const std::string& Text(const Json& command, const char* key)
{
    // The key must be looked up first: operator[] on a const object has no defined result for a
    // missing key.
    if (!command.contains(key) || !command[key].is_string())
        throw Failure{std::string("\"") + key + "\" must be a string"};
    const std::string& text = command[key].get_ref<const std::string&>();
    // A NUL would cut the text short wherever it becomes a C string (a file name), so it is never passed on.
    if (text.find('\0') != std::string::npos)
        throw Failure{std::string("\"") + key + "\" holds a NUL character"};
    return text;
}

// A finite number of at most MAX_COORDINATE in size, so it converts to a float without becoming infinity.
float Coordinate(const Json& value, const std::string& what)
{
    // A value of another type becomes NaN, so the one finiteness test below refuses strings and
    // null as well.
    const double d = value.is_number() ? value.get<double>() : std::nan("");
    if (!std::isfinite(d) || std::fabs(d) > MAX_COORDINATE)
        throw Failure{what + " must be a number within \u00b11000000"};
    return static_cast<float>(d);
}

float Number(const Json& command, const char* key)
{
    if (!command.contains(key))
        throw Failure{std::string("\"") + key + "\" must be a number"};
    return Coordinate(command[key], std::string("\"") + key + "\"");
}

// A whole number in [low, high]; anything else (a fraction, 1e10, a string) is refused, never converted.
int Whole(const Json& value, const std::string& what, long long low, long long high)
{
    // A float without a fraction counts as whole: 3.0 passes as 3, while 2.5 is refused whatever
    // the range.
    const bool integral = value.is_number_integer() ||
                          (value.is_number_float() && std::isfinite(value.get<double>()) &&
                              std::trunc(value.get<double>()) == value.get<double>());
    bool inRange = false;
    long long n = 0;
    // This branch must come before the signed one, because is_number_integer is true for unsigned
    // values too. The comparison is made unsigned, so 18446744073709551615 is seen as too large
    // instead of turning into -1. The low bound is not compared here, as the callers pass 0 or
    // less.
    if (value.is_number_unsigned()) {
        inRange = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
        n = inRange ? static_cast<long long>(value.get<std::uint64_t>()) : 0;
    } else if (value.is_number_integer()) {
        n = value.get<long long>();
        inRange = n >= low && n <= high;
    } else if (integral) {
        const double d = value.get<double>();
        // The range is tested on the double before the cast, since casting a double that does not
        // fit is undefined. With a high of 1000000, 1e10 is whole but stops here.
        inRange = d >= static_cast<double>(low) && d <= static_cast<double>(high);
        n = inRange ? static_cast<long long>(d) : 0;
    }
    if (!integral || !inRange)
        throw Failure{what + " must be a whole number " + std::to_string(low) + " .. " + std::to_string(high)};
    // Callers keep both bounds within int, so nothing is lost in this cast.
    return static_cast<int>(n);
}

// Returns null when no active object has the type. The visitor has no way to end the walk, so the
// test on found keeps later matches from replacing the first.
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
    // With a path the object is taken as found; unlike the lookup by type further down, nothing
    // here asks whether it is active.
    if (command.contains("object")) {
        platform::SceneObject* object = platform::FindObjectByPath(Text(command, "object"));
        if (!object)
            throw Failure{"no object '" + Text(command, "object") + "'"};
        // "component" wins when both keys are given, and "type" stands in for it otherwise. With
        // neither, the last arm throws, so type is set whenever the line completes.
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

// Runs frames of a fixed length, so game time does not depend on how fast commands arrive: 30
// frames are half a second of game time.
void Step(platform::Runtime& runtime, int frames)
{
    for (int i = 0; i < frames; ++i)
        runtime.Frame(FRAME_TIME);
}

// Runs one command and returns its answer, which starts as a success that branches add to. A
// failure leaves by exception and undoes nothing: a load that fails, for example, has already run
// its frame.
Json Run(platform::Runtime& runtime, const Json& command, bool& quit)
{
    const std::string& cmd = Text(command, "cmd");
    Json answer = {{"ok", true}};
    if (cmd == "step") {
        // Zero frames is allowed and just reports the current frame and time.
        const int frames = command.contains("frames") ? Whole(command["frames"], "\"frames\"", 0, 1'000'000) : 1;
        Step(runtime, frames);
        answer["frame"] = platform::Time::FrameCount();
        answer["time"] = platform::Time::Now();
    } else if (cmd == "pointer") {
        const std::string& action = Text(command, "action");
        if (action != "down" && action != "move" && action != "up")
            throw Failure{"\"action\" is down, move or up"};
        const glm::vec2 at{Number(command, "x"), Number(command, "y")};
        // A move keeps the state the pointer is in, so after "down" it drags and after "up" it
        // stays released.
        const bool pressed = action == "down" || (action == "move" && platform::Input::PointerHeld());
        platform::Input::Feed(action == "up" ? false : pressed || action == "down", at);
    } else if (cmd == "tap") {
        // "index" picks one of several objects on the same path (the tiles of a list), in scene order.
        platform::SceneObject* object = nullptr;
        if (command.contains("index")) {
            int index = Whole(command["index"], "\"index\"", 0, INT_MAX);
            platform::World::Current().ForEachLiveObject([&](platform::SceneObject& o) {
                // The countdown stands last in the condition, so only active objects on the right
                // path use it up. With index 1 the first match sees 1 and lowers it to 0, and the
                // second sees 0 and is taken.
                if (!object && o.ActiveInHierarchy() && platform::PathOf(o) == Text(command, "object") && index-- == 0)
                    object = &o;
            });
        } else {
            object = platform::FindObjectByPath(Text(command, "object"));
        }
        auto* rect = object ? object->GetComponent<platform::RectTransform>() : nullptr;
        // A missing object gives a null rect above, so the first test also guards the use of
        // object in the second.
        if (!rect || !object->ActiveInHierarchy())
            throw Failure{"no active UI object '" + Text(command, "object") + "'"};
        // The point is worked out once, so the release lands where the press did even if the
        // object moves in between.
        const glm::vec2 at = rect->ScreenRect().Center();
        // Press and release each get a frame of their own, so the game runs once with the pointer
        // down and once with it up. A tap therefore moves the game on by two frames.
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
            // The field arrives as JSON text and is parsed again so that it nests in the answer: a
            // 3 stays a number instead of becoming the string "3".
            answer["value"] = Json::parse(*value);
        } else {
            // Only an absent key is refused here; an explicit null is passed on to the field
            // writer as the text null.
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
        // A missing argument is the type's default; one of the wrong kind or out of range is refused.
        const bool given = command.contains("argument") && !command["argument"].is_null();
        const Json a = given ? command["argument"] : Json();
        const auto wrong = [&](const char* expected) {
            return Failure{"\"argument\" of " + Text(command, "method") + " must be " + expected};
        };
        switch (method->argument) {
        case Kind::None: break;
        case Kind::Bool:
            if (given && !a.is_boolean())
                throw wrong("true or false");
            // The test on given must come first, because get<bool> throws on the null that stands
            // for a missing argument.
            argument.boolValue = given && a.get<bool>();
            break;
        case Kind::Int: argument.intValue = given ? Whole(a, "\"argument\"", INT_MIN, INT_MAX) : 0; break;
        case Kind::Float: argument.floatValue = given ? Coordinate(a, "\"argument\"") : 0.0f; break;
        case Kind::String:
            if (given && !a.is_string())
                throw wrong("a string");
            // Read through Text rather than from a, so that the NUL check applies to it.
            argument.stringValue = given ? Text(command, "argument") : "";
            break;
        case Kind::Object:
            if (given && !a.is_string())
                throw wrong("an object path");
            // No argument passes a null object to the method, but a path that finds nothing is
            // refused below, so a mistyped path is not taken for "none".
            argument.objectValue = given ? platform::FindObjectByPath(Text(command, "argument")) : nullptr;
            if (given && !argument.objectValue)
                throw Failure{"no object '" + Text(command, "argument") + "'"};
            break;
        }
        method->call(c.Type().componentAddress(c), argument);
    } else if (cmd == "store") {
        answer["value"] = platform::Store::Current().GetInt(Text(command, "key"), 0);
        // Tells a stored 0 from a key that is not there, as both give the value 0.
        answer["present"] = platform::Store::Current().HasKey(Text(command, "key"));
    } else if (cmd == "list") {
        const std::string& type = Text(command, "type");
        // Made an array from the start, so that no match answers [] and not null. Objects that
        // share a path are each listed.
        Json objects = Json::array();
        platform::World::Current().ForEachLiveObject([&](platform::SceneObject& o) {
            if (o.ActiveInHierarchy() && o.GetComponentByTypeName(type))
                objects.push_back(platform::PathOf(o));
        });
        answer["objects"] = objects;
    } else if (cmd == "load") {
        platform::World& world = platform::World::Current();
        if (command.contains("level")) {
            const int count = static_cast<int>(world.BuildList().size());
            // Levels are positions in the build list from 0: with 11 scenes, 0 to 10 are accepted.
            const int level = Whole(command["level"], "\"level\"", 0, count - 1);
            world.RequestLoad(level);
        } else {
            const std::string& scene = Text(command, "scene");
            if (scene.find('/') != std::string::npos || scene.find("..") != std::string::npos)
                throw Failure{"a scene is named by its file name"};
            const platform::ContentDatabase* content = platform::ContentDatabase::Current();
            // A missing file is refused before anything is requested, so the current scene stays.
            // Without a current content database this test is skipped and the load itself has to
            // show the failure.
            if (content && !std::filesystem::is_regular_file(
                               std::filesystem::path(content->Directory()) / "scenes" / (scene + ".json")))
                throw Failure{"no scene '" + scene + "'"};
            world.RequestLoadFile(scene);
        }
        // The request is carried out within a frame, so one must run before the outcome can be
        // read and before the answer can name the new scene.
        Step(runtime, 1);
        // The world has moved on to an empty scene by now; the answer says so instead of pretending.
        if (world.LastLoadFailed())
            throw Failure{"the scene '" + world.ActiveScene().Name() + "' could not be loaded (see the log)"};
        answer["scene"] = world.ActiveScene().Name();
    } else if (cmd == "screenshot") {
        // Asks for one more frame before the picture, so a screenshot also moves the game on.
        if (!platform::RenderFramesToPng(runtime, 1, Text(command, "file"), 540, 960))
            throw Failure{"the picture could not be made (see the log)"};
    } else if (cmd == "quit") {
        // Only raises the flag: the answer to "quit" is still written before the loop ends.
        quit = true;
    } else {
        throw Failure{"no command '" + cmd + "'"};
    }
    return answer;
}

}  // namespace

// Returns 0 even if commands failed; a caller learns of failures from the answers.
int RunAutomation(platform::Runtime& runtime, std::istream& in, std::ostream& out)
{
    // The screen of the window and of the screenshots, so that pointer positions and pictures agree.
    platform::Input::SetScreenSize(540, 960);
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        // Blank lines get no answer, so a client should count answers against its non-blank lines.
        // The \r covers an empty line with Windows line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Json answer;
        try {
            const Json command = ParseCommand(line);
            // A bare number or a list is valid JSON but has no keys to read a command from.
            if (!command.is_object())
                throw Failure{"a command is a JSON object"};
            answer = Run(runtime, command, quit);
        } catch (const Failure& f) {
            answer = {{"ok", false}, {"error", f.message}};
        } catch (const Json::exception& e) {
            // Must stand before the std::exception handler, from which Json::exception derives, or
            // it would never be reached.
            answer = {{"ok", false}, {"error", std::string("not a valid command: ") + e.what()}};
        } catch (const std::exception& e) {
            answer = {{"ok", false}, {"error", std::string("the command failed: ") + e.what()}};
        }
        // Flushed for each answer, because a client that waits for it before sending the next
        // command would otherwise hang. The compact form escapes line breaks inside strings, so an
        // answer is always one line.
        out << Serialise(answer) << '\n' << std::flush;
    }
    // Reached both after "quit" and at the end of the input.
    runtime.AppQuit();
    return 0;
}

}  // namespace rolvand::app
