#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace Rolvand::Scripts::Autoplay {

// What a player could see of the game at the end of one frame, with the store's copy of the progress beside
// it: the explorer's checks read only this, so a test can hand them a made-up game.
struct GameView {
    float now = 0.0f;  // game time
    std::int64_t frame = 0;

    // The level scene.
    std::string scene;          // the active scene's name
    std::string expectedScene;  // the scene the catalogue gives the level index; empty past the catalogue
    bool sceneInCatalogue = true;

    // Panels: shown means active in the hierarchy; currentPanel is the UI manager's own record.
    bool hasUi = false;
    bool mainMenu = false;
    bool progressionMap = false;
    bool gameplay = false;
    bool levelComplete = false;
    bool levelFailed = false;
    bool market = false;
    bool joystick = false;  // the joystick's area takes presses
    bool videoShown = false;  // a rewarded video is over the game
    std::string coinText;  // empty when the counter is not shown
    std::string marketCoinText;

    // The character of the attempt under way; id 0 when there is none.
    std::uint64_t character = 0;
    bool started = false;
    bool completed = false;
    bool dead = false;
    bool controlled = false;
    bool falling = false;
    glm::vec3 position{0.0f};
    float speed = 0.0f;
    bool holdsBall = false;
    float ballCooldown = 0.0f;
    bool heldBack = false;    // the game held the character back at an edge or at a wall its ball met
    bool wayBlocked = false;  // a wall or a body stands right ahead of the character, in the drag's direction

    // Progress as the game holds it.
    int level = 0;  // LevelManager's 0-based index
    int balance = 0;
    int selectedCharacter = 0;
    int selectedBall = 0;
    struct Item {
        std::string id;
        bool unlocked = false;
        bool stored = false;   // the store has an "Unlocked:" key for it
        bool storedValue = false;
    };
    std::vector<Item> items;

    // The store's copy.
    int storedCoin = 0;
    int storedLevel = 0;
    int storedCharacter = 0;
    int storedBall = 0;

    // Counted since the run began.
    int successEvents = 0;
    int failEvents = 0;
    std::vector<std::string> errors;  // error lines of the log written during this frame
};

// The live game, as of now. The counters and the log lines are the reader's to fill (it listens for them);
// so is wayBlocked, which depends on where the finger pushes.
GameView ReadGameView();

}  // namespace Rolvand::Scripts::Autoplay
