/*
 * Turns the JSON text of animator controllers and clips into checked, shared objects and remembers
 * the outcome per name. A request first goes through Folder(), which empties both maps if the
 * content folder has changed, then looks in the map, and on a miss reads and parses the file and
 * stores the result, null included. Parsing runs through a Reader that appends errors to the
 * caller's list and mostly carries on after a mistake, so one pass reports many. Controllers load
 * the clips they name through the same library, and an error in either refuses the whole
 * controller.
 */
#include "platform/animation/animation_library.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/content/content_database.h"
#include "platform/content/json_limits.h"
#include "platform/base/log.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// Relative to the content directory. The labels built from these serve both as the path to open
// and as the file name in errors.
const char* const CONTROLLER_FOLDER = "animators";
const char* const CLIP_FOLDER = "animators/clips";
// Reserved in "from" of a transition and refused as a state name. The comparison is exact, so
// "Any" is an ordinary name.
const char* const ANY_STATE_NAME = "any";

// A number that stays finite as a float.
bool FiniteFloat(const Json& j)
{
    // The range is tested on the double, before any narrowing: 1e39 is finite as a double but lies
    // beyond the largest float, about 3.4e38. Integers count as numbers too.
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Collects the errors of one file; every check names the JSON path it looked at.
struct Reader {
    const std::string& file;
    ContentErrors& errors;
    // The caller's list may already hold errors of other files, so failure is judged by growth
    // since this Reader was made. It must stay declared after errors, which its initializer reads.
    std::size_t firstError = errors.size();

    bool Failed() const { return errors.size() > firstError; }
    void Error(const std::string& path, std::string message) { errors.push_back({file, path, std::move(message)}); }

    // An empty path stands for the root, which gets no leading dot: Join("", "tracks") is
    // "tracks", while Join("states[0].clip", "tracks") is "states[0].clip.tracks".
    static std::string Join(const std::string& path, std::string_view key)
    {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

    // Checks that j is an object with no keys beyond the given ones; whether a required key is
    // present is left to the caller. Every unknown key is reported before it returns false, and
    // callers then skip the object, so its values go unchecked until the keys are right.
    bool Object(const Json& j, const std::string& path, std::initializer_list<std::string_view> keys)
    {
        if (!j.is_object()) {
            Error(path, "must be an object");
            return false;
        }
        bool ok = true;
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || key == k;
            if (!known) {
                Error(Join(path, key), "unknown key");
                ok = false;
            }
        }
        return ok;
    }

    bool String(const Json& j, const std::string& path, std::string& out, bool allowEmpty = false)
    {
        // The type is tested first because get_ref throws when the value is not a string. On
        // failure out keeps what it held, which ReadTransitions relies on for "from".
        if (!j.is_string() || (!allowEmpty && j.get_ref<const std::string&>().empty())) {
            Error(path, allowEmpty ? "must be a string" : "must be a non-empty string");
            return false;
        }
        out = j.get<std::string>();
        return true;
    }

    // A value below min is reported after it has been written to out, so out may hold a refused
    // number when this returns false. Callers must go by the result or the error count, not by
    // out.
    bool Number(const Json& j, const std::string& path, float& out, float min = -1e30f)
    {
        if (!FiniteFloat(j)) {
            Error(path, "must be a number, finite and within the float range");
            return false;
        }
        out = j.get<float>();
        if (out < min) {
            Error(path, "must be at least " + Format(min));
            return false;
        }
        return true;
    }

    // Takes JSON true and false alone; 0 and 1 are refused.
    bool Bool(const Json& j, const std::string& path, bool& out)
    {
        if (!j.is_boolean()) {
            Error(path, "must be true or false");
            return false;
        }
        out = j.get<bool>();
        return true;
    }

    bool Vec3(const Json& j, const std::string& path, glm::vec3& out)
    {
        // The size is tested before the elements are indexed, so a shorter array stops here
        // instead of being read past its end.
        if (!j.is_array() || j.size() != 3 || !FiniteFloat(j[0]) || !FiniteFloat(j[1]) || !FiniteFloat(j[2])) {
            Error(path, "must be [x, y, z] of finite numbers");
            return false;
        }
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }

    // Trims the six decimals that to_string writes: 0.5 becomes "0.500000" and then "0.5"; 100
    // becomes "100.000000", then "100.", then "100". The decimal point stops the trimming before
    // it reaches zeros of the whole part.
    static std::string Format(float v)
    {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
};

// False means the file could not be opened or the stream broke while reading. An empty file is
// read successfully as an empty string and is then refused by ParseJson as invalid JSON.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Deeper than any animator or clip; walking deeper nesting would exhaust the stack.
constexpr int MAX_JSON_DEPTH = 100;

bool ParseJson(std::string_view text, Reader& r, Json& out)
{
    // Measured on the raw text, so that text nested too deeply is turned away before a tree is
    // built from it.
    if (JsonNestingDepth(text, true, MAX_JSON_DEPTH) > MAX_JSON_DEPTH) {
        r.Error("", "nests deeper than the limit of " + std::to_string(MAX_JSON_DEPTH) + " levels");
        return false;
    }
    try {
        out = Json::parse(text.begin(), text.end(), nullptr, true, true);
        return true;
    } catch (const Json::exception& e) {
        r.Error("", std::string("not valid JSON: ") + e.what());
        return false;
    }
}

// These words are both the keys looked up in a track and the names shown in errors; they must
// match the keys that ReadClip allows in a track.
const char* PropertyKey(ClipProperty p)
{
    switch (p) {
    case ClipProperty::Position: return "position";
    case ClipProperty::Rotation: return "rotation";
    case ClipProperty::Scale: return "scale";
    }
    return "";
}

// Serves clip files, with an empty path, and clips written inside a state, with a path such as
// "states[2].clip". Bad tracks and keys are reported and skipped so that the rest is still
// checked, but any error makes the result null.
std::shared_ptr<AnimationClip> ReadClip(const Json& j, const std::string& path, Reader& r)
{
    if (!r.Object(j, path, {"length", "relative", "tracks"}))
        return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    // When a state's clip is read, the list may already hold errors from elsewhere in the
    // controller. Comparing with this count at the end judges the clip by its own errors.
    const std::size_t before = r.errors.size();
    if (j.contains("relative"))
        r.Bool(j["relative"], Reader::Join(path, "relative"), clip->relative);
    const std::string tracksPath = Reader::Join(path, "tracks");
    if (!j.contains("tracks") || !j["tracks"].is_array() || j["tracks"].empty()) {
        r.Error(tracksPath, "must be a non-empty list of tracks");
        return nullptr;
    }
    // Guards against two tracks driving the same property of the same part. Two entries may share
    // a path if their properties differ, for instance one with position and another with rotation.
    std::set<std::pair<std::string, ClipProperty>> seen;
    float lastKey = 0.0f;
    for (std::size_t t = 0; t < j["tracks"].size(); ++t) {
        const Json& track = j["tracks"][t];
        const std::string trackPath = Reader::Index(tracksPath, t);
        if (!r.Object(track, trackPath, {"path", "position", "rotation", "scale"}))
            continue;
        std::string partPath;
        if (!track.contains("path")) {
            r.Error(Reader::Join(trackPath, "path"), "missing (use \"\" for the animator's own object)");
            continue;
        }
        if (!r.String(track["path"], Reader::Join(trackPath, "path"), partPath, true))
            continue;
        // Each property present becomes a ClipTrack of its own, so one JSON entry can yield up to
        // three tracks with the same path.
        bool any = false;
        for (ClipProperty property : {ClipProperty::Position, ClipProperty::Rotation, ClipProperty::Scale}) {
            const char* key = PropertyKey(property);
            if (!track.contains(key))
                continue;
            any = true;
            const std::string keysPath = Reader::Join(trackPath, key);
            const Json& keys = track[key];
            if (!keys.is_array() || keys.empty()) {
                r.Error(keysPath, "must be a non-empty list of [time, [x, y, z]]");
                continue;
            }
            if (!seen.insert({partPath, property}).second) {
                r.Error(keysPath, "'" + partPath + "' " + key + " is animated twice in this clip");
                continue;
            }
            ClipTrack out{partPath, property, {}};
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string keyPath = Reader::Index(keysPath, k);
                const Json& key = keys[k];
                if (!key.is_array() || key.size() != 2) {
                    r.Error(keyPath, "must be [time, [x, y, z]]");
                    continue;
                }
                ClipTrack::Key made;
                if (!r.Number(key[0], keyPath + "[0]", made.time, 0.0f) || !r.Vec3(key[1], keyPath + "[1]", made.value))
                    continue;
                // Times must rise strictly, and each is compared with the last accepted key. With
                // times 0, 1, 0.5, 2 the 0.5 is reported and dropped, and 2 is then compared with
                // 1 and passes, so one slip gives one error.
                if (!out.keys.empty() && made.time <= out.keys.back().time) {
                    r.Error(keyPath + "[0]", "key times must increase");
                    continue;
                }
                out.keys.push_back(made);
            }
            if (!out.keys.empty())
                lastKey = std::max(lastKey, out.keys.back().time);
            clip->tracks.push_back(std::move(out));
        }
        if (!any)
            r.Error(trackPath, "animates nothing (give position, rotation or scale)");
    }
    // Without "length" the clip ends at the latest key of all its tracks: tracks ending at 0.8 and
    // 1.2 give 1.2. A given length replaces this, even when it is shorter than the last key.
    clip->length = lastKey;
    clip->FindSharedKeyTimes();
    if (j.contains("length")) {
        float length = 0.0f;
        if (r.Number(j["length"], Reader::Join(path, "length"), length, 0.0f))
            clip->length = length;
    }
    return r.errors.size() == before ? clip : nullptr;
}

std::string Lowercase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The same words that ReadParameters accepts as "type", so an error names the type as the author
// wrote it.
const char* TypeName(AnimatorParameterType t)
{
    switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "";
}

// Decides which tests make sense for a parameter type. A condition that passes here has a mode its
// parameter can answer, which is why ReadCondition asks before it looks at "value".
bool ModeFits(ConditionMode mode, AnimatorParameterType type)
{
    switch (type) {
    case AnimatorParameterType::Bool: return mode == ConditionMode::True || mode == ConditionMode::False;
    case AnimatorParameterType::Trigger: return mode == ConditionMode::Trigger;
    case AnimatorParameterType::Int:
        return mode == ConditionMode::Greater || mode == ConditionMode::Less || mode == ConditionMode::Equals
            || mode == ConditionMode::NotEquals;
    // Equality of floats that a game computes is a coin toss; authors compare them with greater and less.
    case AnimatorParameterType::Float: return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    }
    return false;
}

// Fills c.parameters, which conditions later refer to by index, so it must finish before any
// transition is read. An entry with a bad name or type is left out, so a condition that names it
// is reported as well.
void ReadParameters(const Json& j, Reader& r, AnimatorController& c)
{
    if (!j.is_array()) {
        r.Error("parameters", "must be a list");
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string path = Reader::Index("parameters", i);
        const Json& p = j[i];
        if (!r.Object(p, path, {"name", "type", "default"}))
            continue;
        AnimatorParameter made;
        if (!p.contains("name") || !r.String(p["name"], path + ".name", made.name))
            continue;
        std::string type;
        if (!p.contains("type") || !r.String(p["type"], path + ".type", type)) {
            if (!p.contains("type"))
                r.Error(path + ".type", "missing (bool, int, float or trigger)");
            continue;
        }
        if (type == "bool") made.type = AnimatorParameterType::Bool;
        else if (type == "int") made.type = AnimatorParameterType::Int;
        else if (type == "float") made.type = AnimatorParameterType::Float;
        else if (type == "trigger") made.type = AnimatorParameterType::Trigger;
        else {
            r.Error(path + ".type", "'" + type + "' is not bool, int, float or trigger");
            continue;
        }
        // A bad default is an error but does not drop the parameter; it is still declared below,
        // so conditions that use it do not raise further errors. Defaults of all types are kept as
        // a float, with true as 1 and false as 0.
        if (p.contains("default")) {
            const Json& d = p["default"];
            const std::string dPath = path + ".default";
            if (made.type == AnimatorParameterType::Trigger)
                r.Error(dPath, "a trigger has no default");
            else if (made.type == AnimatorParameterType::Bool) {
                bool b = false;
                if (r.Bool(d, dPath, b))
                    made.defaultValue = b ? 1.0f : 0.0f;
            } else if (made.type == AnimatorParameterType::Int && !d.is_number_integer())
                r.Error(dPath, "must be a whole number");
            else
                r.Number(d, dPath, made.defaultValue);
        }
        // Parameters are looked up by hash, so two different names with equal hashes could not be
        // told apart. Both that case and a plain repeat are refused, which keeps the hashes in
        // c.parameters distinct and lets at most one entry match here.
        made.hash = AnimatorParameterHash(made.name);
        bool clash = false;
        for (const AnimatorParameter& other : c.parameters)
            if (other.hash == made.hash) {
                r.Error(path + ".name", other.name == made.name ? "'" + made.name + "' is declared twice"
                                                              : "'" + made.name + "' has the same id as '" + other.name + "'");
                clash = true;
            }
        if (!clash)
            c.parameters.push_back(std::move(made));
    }
}

// Appends one condition to t if everything about it is valid. On an error it returns without
// appending; the caller notices through the error count and drops the whole transition.
void ReadCondition(const Json& j, const std::string& path, Reader& r, const AnimatorController& c,
    AnimatorTransition& t)
{
    if (!r.Object(j, path, {"parameter", "mode", "value"}))
        return;
    std::string name;
    if (!j.contains("parameter")) {
        r.Error(path + ".parameter", "missing");
        return;
    }
    if (!r.String(j["parameter"], path + ".parameter", name))
        return;
    const int index = c.FindParameter(AnimatorParameterHash(name));
    // A found hash does not prove the name, since an undeclared name may hash to the same value as
    // a declared one. Comparing the names turns that into an error instead of a condition on the
    // wrong parameter.
    if (index < 0 || c.parameters[static_cast<std::size_t>(index)].name != name) {
        r.Error(path + ".parameter", "no parameter '" + name + "'");
        return;
    }
    const AnimatorParameter& p = c.parameters[static_cast<std::size_t>(index)];
    // A bool without "mode" tests for true and a trigger without one tests that it is set off, so
    // {"parameter": "Jump"} is enough for either. Numbers have no such default and must state a
    // mode.
    AnimatorCondition made{index, ConditionMode::True, 0.0f};
    if (p.type == AnimatorParameterType::Trigger)
        made.mode = ConditionMode::Trigger;
    if (j.contains("mode")) {
        std::string mode;
        if (!r.String(j["mode"], path + ".mode", mode))
            return;
        // Modes match in any letter case, so "notEquals" and "NotEquals" are the same; the error
        // below quotes the author's own spelling.
        const std::string m = Lowercase(mode);
        if (m == "true") made.mode = ConditionMode::True;
        else if (m == "false") made.mode = ConditionMode::False;
        else if (m == "greater") made.mode = ConditionMode::Greater;
        else if (m == "less") made.mode = ConditionMode::Less;
        else if (m == "equals") made.mode = ConditionMode::Equals;
        else if (m == "notequals") made.mode = ConditionMode::NotEquals;
        else if (m == "trigger") made.mode = ConditionMode::Trigger;
        else {
            r.Error(path + ".mode", "'" + mode + "' is not true, false, greater, less, equals, notEquals or trigger");
            return;
        }
    } else if (p.type == AnimatorParameterType::Int || p.type == AnimatorParameterType::Float) {
        r.Error(path + ".mode", "missing (greater, less" + std::string(p.type == AnimatorParameterType::Int ? ", equals or notEquals)" : ")"));
        return;
    }
    if (!ModeFits(made.mode, p.type)) {
        r.Error(path + ".mode", "'" + p.name + "' is a " + TypeName(p.type) + " and cannot be tested this way");
        return;
    }
    const bool numeric = p.type == AnimatorParameterType::Int || p.type == AnimatorParameterType::Float;
    if (numeric) {
        if (!j.contains("value")) {
            r.Error(path + ".value", "missing");
            return;
        }
        // Number would let 2.5 through, so whole numbers are checked separately for an int
        // parameter.
        if (p.type == AnimatorParameterType::Int && !j["value"].is_number_integer()) {
            r.Error(path + ".value", "must be a whole number");
            return;
        }
        if (!r.Number(j["value"], path + ".value", made.threshold))
            return;
    } else if (j.contains("value")) {
        r.Error(path + ".value", "only int and float conditions take a value");
        return;
    }
    t.conditions.push_back(made);
}

// Resolves state names to indices, so c.states must be complete, and files each transition under
// its source state or under the any-state list.
void ReadTransitions(const Json& j, Reader& r, AnimatorController& c)
{
    if (!j.is_array()) {
        r.Error("transitions", "must be a list");
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string path = Reader::Index("transitions", i);
        const Json& t = j[i];
        if (!r.Object(t, path, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}))
            continue;
        // Errors from here on belong to this transition. The checks below run on after a failure
        // to report as much as possible, and the count decides at the end whether it is kept.
        const std::size_t before = r.errors.size();
        AnimatorTransition made;
        std::string from, to;
        if (!t.contains("from"))
            r.Error(path + ".from", "missing (a state, or \"any\")");
        else if (r.String(t["from"], path + ".from", from)) {
            made.from = from == ANY_STATE_NAME ? AnimatorController::ANY_STATE : c.FindState(from);
            if (from != ANY_STATE_NAME && made.from < 0)
                r.Error(path + ".from", "no state '" + from + "'");
        }
        if (!t.contains("to"))
            r.Error(path + ".to", "missing");
        else if (r.String(t["to"], path + ".to", to)) {
            made.to = c.FindState(to);
            if (made.to < 0)
                r.Error(path + ".to", "no state '" + to + "'");
        }
        if (t.contains("conditions")) {
            const Json& conditions = t["conditions"];
            if (!conditions.is_array())
                r.Error(path + ".conditions", "must be a list");
            else
                for (std::size_t k = 0; k < conditions.size(); ++k)
                    ReadCondition(conditions[k], Reader::Index(path + ".conditions", k), r, c, made);
        }
        if (t.contains("exitTime")) {
            made.hasExitTime = r.Number(t["exitTime"], path + ".exitTime", made.exitTime, 0.0f);
        }
        if (t.contains("duration"))
            r.Number(t["duration"], path + ".duration", made.duration, 0.0f);
        if (t.contains("canTransitionToSelf")) {
            // If "from" was missing or not a usable string, it is still empty here, so this key is
            // reported too.
            if (from != ANY_STATE_NAME)
                r.Error(path + ".canTransitionToSelf", "only for transitions from \"any\"");
            else
                r.Bool(t["canTransitionToSelf"], path + ".canTransitionToSelf", made.canTransitionToSelf);
        }
        // Past this point made.from is either ANY_STATE or a valid state index. Without this check
        // a failed lookup would leave a negative index to be used on c.states below.
        if (r.errors.size() != before)
            continue;
        if (made.conditions.empty() && !made.hasExitTime) {
            // It would fire in every frame.
            r.Error(path, "needs conditions or an exit time");
            continue;
        }
        // The index is taken before the push, so it is the slot the transition is about to get.
        // The lists hold indices into c.transitions in file order: with transitions from idle, any
        // and idle, idle holds 0 and 2 and the any-state list holds 1.
        const int index = static_cast<int>(c.transitions.size());
        if (made.from == AnimatorController::ANY_STATE)
            c.anyStateTransitions.push_back(index);
        else
            c.states[static_cast<std::size_t>(made.from)].transitions.push_back(index);
        c.transitions.push_back(std::move(made));
    }
}

// Gives each distinct pair of part path and property one channel for the whole controller, and
// records for each state which channel each of its tracks drives. If idle turns "arm" and walk
// turns "arm" and moves "leg", there are two channels: idle maps to {0}, walk to {0, 1}. It
// appends, so it must run once per controller.
void BindChannels(AnimatorController& c)
{
    for (AnimatorState& state : c.states) {
        if (!state.clip)
            continue;
        for (const ClipTrack& track : state.clip->tracks) {
            int found = -1;
            for (std::size_t i = 0; i < c.channels.size(); ++i)
                if (c.channels[i].path == track.path && c.channels[i].property == track.property)
                    found = static_cast<int>(i);
            if (found < 0) {
                found = static_cast<int>(c.channels.size());
                c.channels.push_back({track.path, track.property});
            }
            // Entry i belongs to track i of the clip, so the two lists must keep the same order.
            // The mapping lives in the state because a clip can be shared by controllers whose
            // channels are numbered differently.
            state.trackChannels.push_back(found);
        }
    }
}

std::string ControllerFileLabel(std::string_view name) { return std::string(CONTROLLER_FOLDER) + "/" + std::string(name) + ".json"; }
std::string ClipFileLabel(std::string_view name) { return std::string(CLIP_FOLDER) + "/" + std::string(name) + ".json"; }

}  // namespace

AnimationLibrary& AnimationLibrary::Instance()
{
    static AnimationLibrary library;
    return library;
}

void AnimationLibrary::SetContentDirectory(std::string directory)
{
    _directory = std::move(directory);
    // Drops entries of the old folder at once instead of at the next request.
    Folder();
}

std::string AnimationLibrary::ContentDirectory() const
{
    if (!_directory.empty())
        return _directory;
    if (const ContentDatabase* database = ContentDatabase::Current())
        return database->Directory();
    return "content";
}

// Works out the folder afresh on each call, so a change of the current ContentDatabase is noticed
// as well as a call to SetContentDirectory. Lookups must call this before they touch the maps, or
// they could answer with files of the previous folder.
const std::string& AnimationLibrary::Folder()
{
    std::string now = ContentDirectory();
    if (now != _readFrom) {
        Clear();
        _readFrom = std::move(now);
    }
    return _readFrom;
}

// Drops the library's own references and the remembered errors. _readFrom stays, so the next
// request reads the same folder's files again, including those refused before.
void AnimationLibrary::Clear()
{
    _controllers.clear();
    _clips.clear();
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name)
{
    // Must come before the lookup below: an entry left from another folder would make the name
    // look known, and the errors of the newly read file would not be logged.
    Folder();
    const bool known = _controllers.find(name) != _controllers.end();
    ContentErrors errors;
    auto controller = Controller(name, errors);
    if (!known)
        for (const ContentError& e : errors)
            Log::Error(e.ToString());
    return controller;
}

// A miss reads the file and stores an Entry even when it fails, with a null value and its errors.
// Later calls then return null and repeat those errors without opening the file, until Clear() or
// a change of folder.
std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name, ContentErrors& errors)
{
    const std::string& folder = Folder();
    if (auto it = _controllers.find(name); it != _controllers.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.value;
    }
    Entry<AnimatorController> entry;
    const std::string label = ControllerFileLabel(name);
    std::string text;
    if (name.empty())
        entry.errors.push_back({label, "", "an animator names no controller"});
    else if (!ReadFile(folder + "/" + label, text))
        entry.errors.push_back({label, "", "cannot be read (no such file?)"});
    else
        entry.value = ParseController(text, label, entry.errors);
    // The text does not carry the name, so it is set here. The cast is valid because
    // ParseController made the object non-const, and this is done before the pointer is stored or
    // handed out.
    if (auto* made = const_cast<AnimatorController*>(entry.value.get()))
        made->name = std::string(name);
    // Copied to the caller before the entry, errors and all, is moved into the map.
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    return _controllers.emplace(std::string(name), std::move(entry)).first->second.value;
}

// Keeps and repeats results the same way as the Controller overload that takes an error list.
// Controllers that name the same clip therefore share one object.
std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(std::string_view name, ContentErrors& errors)
{
    const std::string& folder = Folder();
    if (auto it = _clips.find(name); it != _clips.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.value;
    }
    Entry<AnimationClip> entry;
    const std::string label = ClipFileLabel(name);
    std::string text;
    if (!ReadFile(folder + "/" + label, text))
        entry.errors.push_back({label, "", "cannot be read (no such file?)"});
    else
        entry.value = ParseClip(text, label, entry.errors);
    if (auto* made = const_cast<AnimationClip*>(entry.value.get()))
        made->name = std::string(name);
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    return _clips.emplace(std::string(name), std::move(entry)).first->second.value;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::ParseClip(std::string_view text, const std::string& file,
    ContentErrors& errors)
{
    Reader r{file, errors};
    Json j;
    if (!ParseJson(text, r, j))
        return nullptr;
    // The empty path makes error paths start at the file's top-level keys, such as
    // "tracks[0].path".
    return ReadClip(j, "", r);
}

// Reads parameters, then states, then transitions, whatever their order in the file, because
// transitions refer to both of the others by index. Clips named by states are loaded along the
// way, which can add entries to _clips.
std::shared_ptr<const AnimatorController> AnimationLibrary::ParseController(std::string_view text,
    const std::string& file, ContentErrors& errors)
{
    Reader r{file, errors};
    Json j;
    if (!ParseJson(text, r, j))
        return nullptr;
    if (!r.Object(j, "", {"parameters", "states", "defaultState", "transitions"}))
        return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters"))
        ReadParameters(j["parameters"], r, *c);

    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        r.Error("states", "must be a non-empty list of states");
        return nullptr;
    }
    const Json& states = j["states"];
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string path = Reader::Index("states", i);
        const Json& s = states[i];
        AnimatorState made;
        // A state that fails keeps its place, so that later indices and names still line up.
        if (r.Object(s, path, {"name", "clip", "speed", "loop"})) {
            if (!s.contains("name"))
                r.Error(path + ".name", "missing");
            else if (r.String(s["name"], path + ".name", made.name)) {
                if (made.name == ANY_STATE_NAME)
                    r.Error(path + ".name", "\"any\" stands for any state and cannot name one");
                else if (c->FindState(made.name) >= 0)
                    r.Error(path + ".name", "'" + made.name + "' is declared twice");
            }
            // No minimum of zero is passed here, unlike for times and durations, so negative
            // speeds are accepted.
            if (s.contains("speed"))
                r.Number(s["speed"], path + ".speed", made.speed);
            if (s.contains("loop"))
                r.Bool(s["loop"], path + ".loop", made.loop);
            if (s.contains("clip")) {
                const Json& clip = s["clip"];
                if (clip.is_string()) {
                    const std::string clipName = clip.get<std::string>();
                    // Collected apart so that the controller's own error, which says where the
                    // clip is used, comes before the errors of the clip's file.
                    ContentErrors clipErrors;
                    made.clip = Clip(clipName, clipErrors);
                    if (!made.clip) {
                        r.Error(path + ".clip", "clip '" + clipName + "' is refused");
                        errors.insert(errors.end(), clipErrors.begin(), clipErrors.end());
                    }
                } else if (clip.is_object()) {
                    // An inline clip is read in place, with errors under the controller's file and
                    // path. It takes the state's name and is not entered in _clips.
                    auto inlineClip = ReadClip(clip, path + ".clip", r);
                    if (inlineClip)
                        inlineClip->name = made.name;
                    made.clip = std::move(inlineClip);
                } else {
                    r.Error(path + ".clip", "must be a clip's name or a clip");
                }
            }
        }
        c->states.push_back(std::move(made));
    }
    if (j.contains("defaultState")) {
        std::string name;
        if (r.String(j["defaultState"], "defaultState", name)) {
            c->defaultState = c->FindState(name);
            if (c->defaultState < 0)
                r.Error("defaultState", "no state '" + name + "'");
        }
    }
    if (j.contains("transitions"))
        ReadTransitions(j["transitions"], r, *c);
    // Counts the errors of refused clips too, as they went into the same list. Channels are bound
    // only when all is well, so no partly valid controller gets out.
    if (r.Failed())
        return nullptr;
    BindChannels(*c);
    return c;
}

// Goes through the same lookups as ordinary use, so remembered files report their stored errors
// and are not read again. To check files edited since they were loaded, Clear() must be called
// first.
ContentErrors AnimationLibrary::CheckAll()
{
    ContentErrors errors;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Clips come first, so a broken clip is listed in its own right before the controllers that
    // use it. A folder that does not exist is passed over without an error.
    for (const auto& [folder, isClip] : {std::pair{CLIP_FOLDER, true}, std::pair{CONTROLLER_FOLDER, false}}) {
        const fs::path dir = fs::path(Folder()) / folder;
        if (!fs::is_directory(dir, ec))
            continue;
        std::vector<std::string> names;
        // Looks at one level only, so the clips folder inside the controller folder is not taken
        // for controllers. The stem is the name the lookups expect: "run.json" gives "run".
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                names.push_back(entry.path().stem().string());
        // Directory order is unspecified; sorting makes the list of errors come out the same on
        // each run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (isClip)
                Clip(name, errors);
            else
                Controller(name, errors);
        }
    }
    // A clip refused on its own is listed again by each controller that names it; once is enough.
    ContentErrors unique;
    // Keeps the first of equal errors and the order of the rest. Errors are equal when file, path
    // and message all match, so two controllers naming one bad clip still each keep their own "is
    // refused" line.
    for (const ContentError& e : errors) {
        bool dup = false;
        for (const ContentError& u : unique)
            dup = dup || (u.file == e.file && u.path == e.path && u.message == e.message);
        if (!dup)
            unique.push_back(e);
    }
    return unique;
}

}  // namespace platform
