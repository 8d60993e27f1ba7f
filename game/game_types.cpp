/*
 * Makes the game's types known to the platform's type registry in one call, pairing each C++ type
 * with a name string. The core library's types go in first, then records, components, structs and
 * one enum, with level objects and traps handled by their own functions. Types that others build
 * on or hold are registered ahead of them.
 */
#include "game/game_types.h"

#include "core/core_types.h"

#include "game/economy/ball_data.h"
#include "game/economy/market_scene.h"
#include "game/economy/stats_manager.h"
#include "game/enemies/coin_pool.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_data.h"
#include "game/enemies/enemy_effector.h"
#include "game/enemies/enemy_pool.h"
#include "game/enemies/enemy_projectile.h"
#include "game/enemies/enemy_shooter_data.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/wave_spawner_selector.h"
#include "game/level/level_data.h"
#include "game/level/level_manager.h"
#include "game/level_objects/level_object_types.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "game/player/character_data.h"
#include "game/player/dynamic_joystick_movement.h"
#include "game/player/hit_feedback.h"
#include "game/player/player_input.h"
#include "game/player/player_spawner.h"
#include "game/services/ad_manager.h"
#include "game/services/adjust_event_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/event_manager.h"
#include "game/traps/trap_types.h"
#include "game/ui/first_time_hints.h"
#include "game/ui/level_pay_counter.h"
#include "game/ui/market_category_button.h"
#include "game/ui/market_item_button.h"
#include "game/ui/progression_map.h"
#include "game/ui/save_notice.h"
#include "game/ui/settings_toggle.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_manager_lumo.h"
#include "game/ui/ui_panel_preview.h"
#include "game/ui/voice_ui_button.h"
#include "platform/scene/type_registry.h"

namespace Rolvand::Scripts {

// The strings are separate from the C++ names: renaming a class leaves its registered name as it
// was. They also carry no namespace, so two classes of the same name in different namespaces would
// ask for the same string.
void RegisterGameTypes()
{
    // The game's templates are made of the library's components too.
    Pelmora::Core::RegisterCoreTypes();
    using namespace platform;
    RegisterRecord<LevelDatas::LevelConcept>("LevelConcept");
    RegisterRecord<LevelDatas::LevelData>("LevelData");
    RegisterRecord<Market::MarketCategory>("MarketCategory");
    RegisterRecord<Market::UnlockableItem>("UnlockableItem");
    RegisterRecord<Market::BallData>("BallData");
    RegisterRecord<Character::CharacterData>("CharacterData");

    RegisterComponent<Managers::LevelManager>("LevelManager");
    RegisterComponent<Managers::StatsManager>("StatsManager");

    RegisterComponent<Character::Character>("Character");
    RegisterComponent<InGame::Ball>("Ball");
    RegisterComponent<Pelmora::Rolvand::DynamicJoystickMovement>("DynamicJoystickMovement");
    RegisterComponent<Character::PlayerInput>("PlayerInput");
    RegisterComponent<Character::PlayerSpawner>("PlayerSpawner");
    RegisterComponent<Character::HitFeedback>("HitFeedback");
    RegisterComponent<Managers::AudioManager>("AudioManager");
    RegisterComponent<Managers::AdjustEventManager>("AdjustEventManager");
    RegisterComponent<Managers::EventManager>("EventManager");
    // The enemy kinds are records: a wave entry points to one instead of holding it.
    // EnemyShooterData derives from EnemyData, and the base goes first.
    RegisterRecord<Enemy::EnemyData>("EnemyData");
    RegisterRecord<Enemy::EnemyShooterData>("EnemyShooterData");
    // These two are plain values held inside the spawner: its waves field is a list of Wave, and
    // each Wave is a list of EnemyWaveData. They are registered from the inside out, before
    // EnemySpawner.
    RegisterStruct<Enemy::EnemySpawner::EnemyWaveData>("EnemyWaveData");
    RegisterStruct<Enemy::EnemySpawner::Wave>("Wave");
    RegisterComponent<Enemy::Enemy>("Enemy");
    RegisterComponent<Enemy::EnemyPool>("EnemyPool");
    RegisterComponent<Market::CoinPool>("CoinPool");
    // This component declares no Reflect of its own; its lifetime is a constant in the class.
    RegisterComponent<Enemy::EnemyProjectile>("EnemyProjectile");
    RegisterComponent<Enemy::EnemyEffector>("EnemyEffector");
    RegisterComponent<Enemy::EnemySpawner>("EnemySpawner");
    RegisterComponent<Enemy::WaveSpawnerSelector>("WaveSpawnerSelector");
    InGame::RegisterLevelObjectTypes();

    RegisterComponent<Market::MarketScene>("MarketScene");
    RegisterComponent<UI::UIManagerLumo>("UIManagerLumo");
    RegisterComponent<UI::SaveNotice>("SaveNotice");
    RegisterComponent<Character::MarketItemButton>("MarketItemButton");
    RegisterComponent<UI::MarketCategoryButton>("MarketCategoryButton");
    RegisterComponent<UI::UIMainMenu>("UIMainMenu");
    RegisterComponent<UI::LevelPayCounter>("LevelPayCounter");
    RegisterComponent<UI::VoiceUIButton>("VoiceUIButton");
    // Each enumerator is paired with its own name, so a new switch needs a line here as well. The
    // enum itself is registered as SettingsSwitch, a name that tells more than the bare Switch
    // would outside its class.
    RegisterEnum<Managers::GameSettings::Switch>("SettingsSwitch", {
        {"Music", Managers::GameSettings::Switch::Music},
        {"Effects", Managers::GameSettings::Switch::Effects},
        {"Haptics", Managers::GameSettings::Switch::Haptics},
    });
    RegisterComponent<UI::SettingsToggle>("SettingsToggle");
    RegisterComponent<UI::FirstTimeHints>("FirstTimeHints");
    RegisterComponent<UI::UIPanelPreview>("UIPanelPreview");
    RegisterComponent<ProgressionMap>("ProgressionMap");
    RegisterComponent<AdManager>("AdManager");

    // Trap effectors derive from EnemyEffector, which is already registered by this point.
    Trap::RegisterTrapTypes();
}

}  // namespace Rolvand::Scripts
