#pragma once

#include <string>
#include <vector>

#include "game/economy/ball_data.h"
#include "game/economy/market_category.h"
#include "game/economy/market_scene.h"
#include "game/player/character_data.h"
#include "game/services/ad_manager.h"
#include "game/ui/market_item_button.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/audio/audio_source.h"
#include "platform/graphics/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/services/local_ad_provider.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {

// A level scene's UI built in code, wired as the UI template wires it: every panel, the HUD texts, the fever
// gauge, five level squares, the gift box, the market with a showroom and tile templates, a main camera, the
// ad manager on a local provider, and a StatsManager with a small catalogue:
//   characters: hero (owned), knight (for sale, 200), ninja (gift box only, 2 points)
//   balls:      snow (owned), ice (for sale, 100), fire (gift box only, 3 points)
// The gift box awards fire, then ninja. The level index and the coin balance are read from the store, so they
// are set before the managers are made.
struct UiWorld {
    struct Options {
        int level = 0;
        int coins = 0;
        bool videoReady = true;   // whether a rewarded video will have loaded when the UI starts
        bool videoShows = true;   // whether a loaded video manages to show
        bool withMainMenu = true; // the first-touch handler
    };

    UiWorld();
    explicit UiWorld(Options options);
    ~UiWorld();

    using UIManagerLumo = Rolvand::Scripts::UI::UIManagerLumo;
    UIManagerLumo& Ui() const { return *ui; }

    bool Shown(const platform::Ref<platform::SceneObject>& object) const { return object && object->ActiveInHierarchy(); }
    template <class T>
    bool Shown(const platform::Ref<T>& component) const
    {
        return component && component->Owner().ActiveInHierarchy();
    }
    // The tile of `item`, or null.
    Rolvand::Scripts::Character::MarketItemButton* Tile(const Rolvand::Scripts::Market::UnlockableItem& item) const;
    // A press and a release at a screen point, one frame each.
    void Tap(glm::vec2 screen);
    // The screen centre of a UI object.
    static glm::vec2 CenterOf(const platform::SceneObject& object);

    TestWorld world{1.0f / 60.0f};
    Rolvand::Scripts::Market::MarketCategory characters;
    Rolvand::Scripts::Market::MarketCategory balls;
    Rolvand::Scripts::Character::CharacterData hero, knight, ninja;
    Rolvand::Scripts::Market::BallData snow, ice, fire;

    platform::Ref<UIManagerLumo> ui;
    platform::Ref<Rolvand::Scripts::UI::UIMainMenu> mainMenu;
    platform::Ref<AdManager> ads;
    platform::LocalAdProvider* adProvider = nullptr;
    platform::Ref<platform::Camera> mainCamera;
    platform::Ref<platform::AudioSource> music;  // the AudioManager's background music
    platform::Ref<platform::SceneObject> soundButton;
    platform::Ref<platform::SceneObject> marketButton;
    platform::Ref<platform::SceneObject> playButton;

private:
    void BuildAudio();
    void BuildCatalogue();
    void BuildUi(const Options& options);
};

}  // namespace rolvand::testing
