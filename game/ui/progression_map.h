#pragma once

#include <string>
#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Animator;
class Image;
class RectTransform;
class Text;
}  // namespace platform

// The progress map of the opening screen: 25 level circles (passed or not), one name label per level theme,
// the selected character's avatar, and the marker that moves to the current group of five levels.
//
// Requirements:
// - It sets itself up once, on its first frame, and then asks the UI manager for the main menu; the UI manager
//   opens the map's panel over it on the levels that show the map. Its first frame must therefore come before
//   the UI manager's (put it before UIManagerLumo in the scene).
class ProgressionMap final : public platform::Behaviour {
public:
    static constexpr int TOTAL_LEVEL_COUNT = 25;
    static constexpr float MARKER_SECONDS = 1.2f;

    // Authored.
    platform::Sprite completedLevelSpite;
    platform::Sprite uncompletedLevelSpite;
    std::vector<platform::Ref<platform::Image>> levelCircleImages;
    std::vector<platform::Ref<platform::Text>> levelNameTexts;
    platform::Ref<platform::Image> character;
    platform::Ref<platform::Animator> animator;
    // The marker that the map's animation moves: it travels from five circles back to the current one.
    platform::Ref<platform::RectTransform> marker;

    ProgressionMap() = default;
    ProgressionMap(const ProgressionMap& other);

    static void Reflect(platform::TypeBuilder<ProgressionMap>& t);

    static int AnimationIndex();

    int CurrentLevelCircleIndex() const { return _currentLevelCircleIndex; }

private:
    void OnStart() override;

    void UpdateLevelCircles();
    void UpdateLevelConceptTexts();
    void PlayTransitionAnimation();
    void PlaceMarker();

    int _currentLevel = 0;
    int _currentLevelCircleIndex = 0;
};
