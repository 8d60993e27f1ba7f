#pragma once

#include <iosfwd>

namespace platform {
class Runtime;
}

namespace rolvand::app {

// `--automation`: one JSON command per line on `in`, one JSON answer per line on `out`, until "quit" or the end
// of the input. A malformed command gets {"ok": false, "error": ...} and the session goes on. The screen is
// 540 × 960 pixels, like the window's and the screenshots'.
//
//   {"cmd": "step", "frames": 30}                      -> {"ok": true, "frame": 31, "time": 0.516}
//   {"cmd": "pointer", "action": "down", "x": 540, "y": 400}    (also "move" and "up"; pixels from the bottom-left)
//   {"cmd": "tap", "object": "UI/MainMenu/MarketButton"}  a press and a release on the middle of a UI object
//   {"cmd": "tap", "object": "UI/MarketPanel/MarketMainPanel/Items/MarketTile", "index": 1}  the second of that name
//   {"cmd": "get", "object": "StatsManager", "component": "StatsManager", "field": "ballDatas"}
//   {"cmd": "get", "type": "Character", "field": "FallForce"}   the first active component of that type
//   {"cmd": "set", "object": "...", "component": "...", "field": "...", "value": 3}
//   {"cmd": "call", "type": "StatsManager", "method": "ClearStore"}  (an "argument" for methods that take one)
//   {"cmd": "store", "key": "Coin"}                    -> {"ok": true, "value": 120}
//   {"cmd": "list", "type": "Enemy"}                   -> {"ok": true, "objects": ["Enemy (3)", ...]}
//   {"cmd": "load", "level": 2}  or  {"cmd": "load", "scene": "demo"}   the scene is there after the answer
//   {"cmd": "screenshot", "file": "shot.png"}           draws one more frame offscreen into the file
//   {"cmd": "quit"}
int RunAutomation(platform::Runtime& runtime, std::istream& in, std::ostream& out);

}  // namespace rolvand::app
