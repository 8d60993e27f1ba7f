#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"
#include "platform/content/content_error.h"

namespace platform {

// The animator controllers and clips of the content folder: controllers in animators/<name>.json, clips in
// animators/clips/<name>.json (a state may also carry its clip inline). Each file is read once per process;
// a refused file is remembered as refused, so its errors are logged once, not once per animator.
//
// Requirements:
// - A malformed or inconsistent file is refused whole with errors naming the file and the JSON path
//   ("animators/character.json: transitions[3].conditions[0].parameter: no parameter 'IsRuning'").
// - Controllers and clips are immutable once loaded and shared; animators hold them by shared pointer, so
//   Clear() and SetContentDirectory() never pull them from under a live animator.
// - Parsing never throws out of this class.
class AnimationLibrary {
public:
    static AnimationLibrary& Instance();

    // The folder that holds animators/. Until one is set (or after an empty one) it is the directory of the
    // current ContentDatabase, or "content" without one. Files read from another folder are forgotten.
    void SetContentDirectory(std::string directory);
    std::string ContentDirectory() const;

    // Controller `name`, read on first use; null if its file is refused (the errors are logged).
    std::shared_ptr<const AnimatorController> Controller(std::string_view name);
    // The same, adding its errors to `errors` (also when the refusal is remembered from an earlier call).
    std::shared_ptr<const AnimatorController> Controller(std::string_view name, ContentErrors& errors);
    std::shared_ptr<const AnimationClip> Clip(std::string_view name, ContentErrors& errors);

    // A controller or a clip from text; `file` names it in errors. The controller itself is not remembered
    // and nothing is logged; clips it names come from the folder through the library, like any other.
    std::shared_ptr<const AnimatorController> ParseController(std::string_view text, const std::string& file,
        ContentErrors& errors);
    std::shared_ptr<const AnimationClip> ParseClip(std::string_view text, const std::string& file,
        ContentErrors& errors);

    // Reads every controller and clip file of the folder, for the content check.
    ContentErrors CheckAll();

    void Clear();

private:
    template <class T>
    struct Entry {
        std::shared_ptr<const T> value;
        ContentErrors errors;
    };

    // Forgets what was read from another folder than the one in use now.
    const std::string& Folder();

    std::string _directory;  // set by SetContentDirectory; empty to follow the content database
    std::string _readFrom;   // the folder the remembered files came from
    std::map<std::string, Entry<AnimatorController>, std::less<>> _controllers;
    std::map<std::string, Entry<AnimationClip>, std::less<>> _clips;
};

}  // namespace platform
