/*
 * Turns the current level into a position on the map once, on the first frame, and draws
 * everything from it. OnStart sets _currentLevel and _currentLevelCircleIndex before the update
 * steps because circles, labels, animator and marker all read them. Nothing recomputes them later,
 * so a level change shows only on a newly started map.
 */
#include "game/ui/progression_map.h"

#include <algorithm>

#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using Rolvand::Scripts::Managers::LevelManager;
using Rolvand::Scripts::Managers::StatsManager;

ProgressionMap::ProgressionMap(const ProgressionMap& other)
    : Behaviour(other), completedLevelSpite(other.completedLevelSpite),
      uncompletedLevelSpite(other.uncompletedLevelSpite), levelCircleImages(other.levelCircleImages),
      levelNameTexts(other.levelNameTexts), character(other.character), animator(other.animator), marker(other.marker)
{
}

int ProgressionMap::AnimationIndex()
{
    // Hashed on the first call and kept for the later ones.
    static const int id = platform::Animator::StringToHash("AnimationIndex");
    return id;
}

void ProgressionMap::OnStart()
{
    _currentLevel = LevelManager::Instance().CurrentLevel();
    // Zero-based place within the current round of 25: level 7 gives 6, and so does level 32 on
    // the next round.
    _currentLevelCircleIndex = _currentLevel % TOTAL_LEVEL_COUNT - 1;
    if (character)
        if (auto* current = StatsManager::Instance().CurrentCharacter())
            character->SetSprite(current->ItemSprite);
    UpdateLevelCircles();
    UpdateLevelConceptTexts();
    PlayTransitionAnimation();
    if (auto* ui = Rolvand::Scripts::UI::UIManagerLumo::Instance())
        ui->OpenMainMenu();
}

void ProgressionMap::UpdateLevelCircles()
{
    // The current circle itself still counts as not passed: index 6 marks circles 0 to 5. The
    // comparison is made in int because the index can be -1, which as an unsigned value would mark
    // every circle as passed.
    for (std::size_t i = 0; i < levelCircleImages.size(); ++i)
        if (platform::Image* circle = levelCircleImages[i].Get())
            circle->SetSprite(static_cast<int>(i) < _currentLevelCircleIndex ? completedLevelSpite : uncompletedLevelSpite);
}

void ProgressionMap::UpdateLevelConceptTexts()
{
    const auto& concepts = LevelManager::Instance().LevelConcepts;
    if (concepts.empty() || !concepts.front()) {
        platform::Log::Warning("ProgressionMap: the level manager has no level concepts");
        return;
    }
    // Labels and themes are paired by position, so unless the two lists match in length the
    // authored texts are left alone.
    if (levelNameTexts.empty() || levelNameTexts.size() != concepts.size())
        return;
    const int n = static_cast<int>(concepts.front()->LevelNames.size());
    if (n == 0)
        return;
    // Each round of 25 levels moves on to the next name and wraps after the first theme's count:
    // with 4 names, level 32 uses name 1 and level 107 is back at name 0.
    const auto k = static_cast<std::size_t>((_currentLevel / TOTAL_LEVEL_COUNT) % n);
    for (std::size_t i = 0; i < concepts.size(); ++i) {
        // A theme with fewer names than the first one has no name for this map.
        if (platform::Text* label = levelNameTexts[i].Get(); label && concepts[i] && k < concepts[i]->LevelNames.size())
            label->SetText(concepts[i]->LevelNames[k]);
    }
}

void ProgressionMap::PlayTransitionAnimation()
{
    // One animator step per five circles: index 12 sets 2. Below 5 the parameter is left
    // untouched.
    if (_currentLevelCircleIndex > 4 && animator)
        animator->SetInteger(AnimationIndex(), _currentLevelCircleIndex / 5);
    PlaceMarker();
}

void ProgressionMap::PlaceMarker()
{
    if (!marker || levelCircleImages.empty())
        return;
    const int last = static_cast<int>(levelCircleImages.size()) - 1;
    // The index is -1 when the level is a multiple of 25, and the authored list may be shorter
    // than 25, so both ends are clamped. With 25 circles, index 12 travels from 7 to 12 and index
    // 3 from 0 to 3.
    const int to = std::clamp(_currentLevelCircleIndex, 0, last);
    const int from = std::clamp(_currentLevelCircleIndex - 5, 0, last);
    // A missing circle or rect yields the marker's own position, so the marker stays where it is
    // instead of jumping.
    auto anchor = [&](int i) -> glm::vec2 {
        const platform::Image* circle = levelCircleImages[static_cast<std::size_t>(i)].Get();
        const auto* rect = circle ? circle->GetComponent<platform::RectTransform>() : nullptr;
        return rect ? rect->AnchoredPosition : marker->AnchoredPosition;
    };
    // The marker and the circles share one parent, so their anchored positions compare directly.
    marker->AnchoredPosition = anchor(from);
    if (to != from)
        platform::Tween::AnchorPos(*marker, anchor(to), MARKER_SECONDS).SetDelay(0.3f).SetEase(platform::Ease::InOutQuad);
}

void ProgressionMap::Reflect(platform::TypeBuilder<ProgressionMap>& t)
{
    t.Field("completedLevelSpite", &ProgressionMap::completedLevelSpite)
        .Field("uncompletedLevelSpite", &ProgressionMap::uncompletedLevelSpite)
        .Field("levelCircleImages", &ProgressionMap::levelCircleImages)
        .Field("levelNameTexts", &ProgressionMap::levelNameTexts)
        .Field("character", &ProgressionMap::character)
        .Field("animator", &ProgressionMap::animator)
        .Field("marker", &ProgressionMap::marker);
}
