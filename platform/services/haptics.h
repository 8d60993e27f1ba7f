#pragma once

#include <vector>

#include "platform/runtime/runtime.h"

namespace platform {

// Short vibrations. Through SDL's haptic devices when the machine has one that can rumble; headless, every
// impact is recorded instead so tests can see them. Main thread only.
class Haptics final : public FrameService {
public:
    enum class Impact { Light, Heavy };
    struct Recorded {
        Impact impact;
        float time;  // game time
    };

    static void LightImpact();
    static void HeavyImpact();

    // The impacts of a headless run, in order.
    static const std::vector<Recorded>& Record();
    static void ClearRecord();

    explicit Haptics(Runtime& runtime);
    ~Haptics() override;
    void RunStage(FrameStage) override {}

private:
    static Haptics& Current();
    void Play(Impact impact);

    bool _headless;
    bool _looked = false;
    bool _subsystem = false;
    void* _device = nullptr;  // SDL_Haptic
    std::vector<Recorded> _record;
};

}  // namespace platform
