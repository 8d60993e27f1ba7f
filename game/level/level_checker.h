#pragma once

#include "platform/content/content_error.h"

namespace platform {
class Runtime;
}

namespace Rolvand::Scripts::LevelDatas {

// What a level designer can get wrong that reading the files cannot show. In the start scene: a level catalogue
// with an empty entry. Found by opening every level of the build with its navigation mesh: one player spawner,
// standing on the mesh; a finish line reachable from it; enemy spawn areas on the mesh; a wave level with four
// spawners and a selector; a coin chest whose pool holds its payout; a progression map with one theme label per
// theme of the catalogue (said once, for the first level whose map differs). Needs a running runtime in which
// the content is installed; loads each level in turn (its hooks run, its errors go to `errors` named by file and
// object).
void CheckLevels(platform::Runtime& runtime, platform::ContentErrors& errors);

}  // namespace Rolvand::Scripts::LevelDatas
