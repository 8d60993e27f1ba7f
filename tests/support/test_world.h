#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/store/memory_store.h"

namespace rolvand::testing {

// A pointer a test moves by hand; what it says reaches the readers in the next frame, as a finger would.
class ScriptedPointer {
public:
    void Press(glm::vec2 position);
    void MoveTo(glm::vec2 position);
    void Release();
    bool IsPressed() const { return _pressed; }
    glm::vec2 Position() const { return _position; }

private:
    bool _pressed = false;
    glm::vec2 _position{0.0f};
};

// A headless runtime for one test: fixed frame time, seeded generator, memory store, log capture and a
// scripted pointer. Steps real frames.
class TestWorld {
public:
    explicit TestWorld(float frameTime = 1.0f / 60.0f, std::uint64_t seed = 1, platform::RuntimeSettings settings = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of real time have passed.
    void StepSeconds(float seconds);
    // Steps until the condition holds, at most `maxFrames` frames; false if it never did.
    template <class F>
    bool StepUntil(F&& condition, int maxFrames = 6000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }

    float FrameTime() const { return _frameTime; }
    platform::Runtime& Runtime() { return *_runtime; }
    platform::World& World() { return _runtime->GetWorld(); }
    platform::MemoryStore& Store() { return _store; }
    ScriptedPointer& Pointer() { return _pointer; }
    platform::LogCapture& Log() { return _log; }

private:
    float _frameTime;
    platform::LogCapture _log;
    platform::MemoryStore _store;
    ScriptedPointer _pointer;
    std::unique_ptr<platform::Runtime> _runtime;
};

}  // namespace rolvand::testing
