#pragma once

#include <string>

#include <gtest/gtest.h>

#include "game/game_types.h"
#include "game/player/character.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/content/content_database.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {

// The shipped game from its start scene, played with the scripted finger on the shipped UI. With a store of
// the test's own, the game reads and writes that one (its "Level" picks the level the game opens).
struct ShippedGame {
    explicit ShippedGame(platform::KeyValueStore* store = nullptr)
    {
        if (store)
            platform::Store::SetCurrent(store);
        Rolvand::Scripts::RegisterGameTypes();
        platform::ContentErrors errors;
        EXPECT_TRUE(database.Load(errors)) << (errors.empty() ? "" : errors.front().ToString());
        database.Install(world.World());
        platform::SceneManager::LoadScene(0);
        world.Step(3);
    }

    Rolvand::Scripts::UI::UIManagerLumo& Ui() const { return *Rolvand::Scripts::UI::UIManagerLumo::Instance(); }
    Rolvand::Scripts::Character::Character& Hero() const { return *Rolvand::Scripts::Character::Character::Instance(); }

    // The object at `path` under the UI ("PausePanel/ResumeButton").
    platform::SceneObject& UiObject(const std::string& path) const
    {
        platform::Transform* t = Ui().GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->Owner();
    }

    void Tap(const std::string& path)
    {
        const glm::vec2 at = platform::RectTransform::GeometryOf(UiObject(path)).Bounds().Center();
        world.Pointer().Press(at);
        world.Step();
        world.Pointer().Release();
        world.Step();
    }

    // Starts the level with a touch on the opening screen and pushes a ball forward for a second.
    void StartPushing()
    {
        world.Pointer().Press({540, 600});
        world.Step();
        world.Pointer().MoveTo({540, 800});
        world.StepSeconds(1.0f);
    }

    TestWorld world;
    platform::ContentDatabase database{ROLVAND_CONTENT_DIR};
};

}  // namespace rolvand::testing
