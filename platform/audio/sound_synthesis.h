#pragma once

#include <vector>

namespace platform {

// How each of the game's clips is made: its name, its length and the function that fills its samples.
struct SoundRecipe {
    const char* name;
    float seconds;
    void (*synthesize)(std::vector<float>& out);
};

const std::vector<SoundRecipe>& SoundRecipes();

}  // namespace platform
