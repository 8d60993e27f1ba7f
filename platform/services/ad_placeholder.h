#pragma once

#include <glm/vec2.hpp>

#include "platform/base/event.h"
#include "platform/scene/ref.h"

namespace platform {

class Image;
class LocalAdProvider;
class RectTransform;
class SceneObject;
class Text;

// The local provider's full-screen "video", made of UI widgets on a canvas of its own that sorts above every
// other: a dark screen that takes every press (so nothing of the game under it is pressed), a picture that
// drifts through colours, the seconds left in large digits, a bar of the time watched and a close button at the
// top right. It is a persistent object, because the reward may load another scene while the video is still up.
class AdPlaceholder {
public:
    static constexpr int SORT_ORDER = 30000;

    explicit AdPlaceholder(LocalAdProvider& provider);
    ~AdPlaceholder();
    AdPlaceholder(const AdPlaceholder&) = delete;
    AdPlaceholder& operator=(const AdPlaceholder&) = delete;

    void Open();
    void Close();
    void Update(float remainingSeconds, float totalSeconds);
    bool IsOpen() const { return static_cast<bool>(_root); }

    // The middle of the close button on the screen, in pixels from the bottom-left.
    glm::vec2 CloseButtonCenter() const;

private:
    LocalAdProvider& _provider;
    Ref<SceneObject> _root;
    Ref<Image> _picture;
    Ref<Text> _countdown;
    Ref<Image> _progress;
    Ref<RectTransform> _close;
    Subscription _closeClicked;
    Subscription _videoClicked;
};

}  // namespace platform
