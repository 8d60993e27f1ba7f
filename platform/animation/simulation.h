#pragma once

namespace platform {

// Something that moves on by itself once a frame, after the animators: the particle systems of graphics/,
// which stand above this folder and add themselves here.
class Simulation {
public:
    virtual void Simulate(float dt) = 0;

protected:
    ~Simulation() = default;
};

}  // namespace platform
