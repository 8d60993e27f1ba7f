/*
 * Drives a real runtime by hand: the constructor installs this world's store and a fixed screen
 * size in process-wide state, pointer calls feed the shared input, and stepping runs frames of
 * constant length.
 */
#include "tests/support/test_world.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/base/time.h"
#include "platform/store/store.h"

namespace rolvand::testing {

void ScriptedPointer::Press(glm::vec2 position)
{
    _pressed = true;
    _position = position;
    platform::Input::Feed(true, position);
}

void ScriptedPointer::MoveTo(glm::vec2 position)
{
    _position = position;
    platform::Input::Feed(_pressed, position);
}

void ScriptedPointer::Release()
{
    _pressed = false;
    platform::Input::Feed(false, _position);
}

TestWorld::TestWorld(float frameTime, std::uint64_t seed, platform::RuntimeSettings settings) : _frameTime(frameTime)
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    // Overrides the seed and headless values in the caller's settings.
    settings.seed = seed;
    settings.headless = true;
    _runtime = std::make_unique<platform::Runtime>(settings);
    platform::Store::SetCurrent(&_store);
    platform::Input::SetScreenSize(1080, 1920);
}

TestWorld::~TestWorld()
{
    // Members die after this body, so without this reset the runtime would outlive the current
    // store and input state.
    _runtime.reset();
    platform::Store::SetCurrent(nullptr);
    platform::Input::Reset();
}

void TestWorld::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
        _runtime->Frame(_frameTime);
}

void TestWorld::StepSeconds(float seconds)
{
    // The small tolerance absorbs float error: a quotient of 30.00001 gives 30 frames, not 31,
    // while 30.5 still gives 31.
    const int frames = static_cast<int>(std::ceil(seconds / _frameTime - 1e-4f));
    Step(std::max(frames, 0));
}

}  // namespace rolvand::testing
