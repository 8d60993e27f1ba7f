#pragma once

// Component and record types that the content tests read and write, with a field of every kind.

#include <string>
#include <vector>

#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"

namespace content_test {

enum class Mode { Idle, Chase, Flee };

struct EnemyKind : platform::Record {
    float Speed = 1;
    const EnemyKind* Next = nullptr;
    static void Reflect(platform::TypeBuilder<EnemyKind>& t);
};

struct Wave {
    int Count = 0;
    const EnemyKind* Kind = nullptr;
    static void Reflect(platform::TypeBuilder<Wave>& t);
};

class Probe : public platform::Behaviour {
public:
    bool Flag = false;
    int Number = 0;
    float Amount = 0;
    std::string Label;
    glm::vec3 Offset{0.0f};
    platform::Color Tint;
    Mode Behaviour = Mode::Idle;
    std::vector<Wave> Waves;
    platform::Curve Growth;
    platform::LayerMask Mask;
    platform::Ref<platform::SceneObject> Target;
    platform::Ref<Probe> Partner;
    platform::Ref<platform::SceneObject> Spawn;
    const EnemyKind* Kind = nullptr;
    platform::CallbackList OnHit;
    int hits = 0;
    int lastArgument = 0;

    void Hit() { ++hits; }
    void HitWith(int n) { lastArgument = n; }
    static void Reflect(platform::TypeBuilder<Probe>& t);
};

// A record with every kind of rule a field can carry.
struct Catalogue : platform::Record {
    std::vector<const EnemyKind*> Kinds;
    int Scene = 0;
    int Price = 0;
    platform::Ref<platform::SceneObject> Hero;
    static void Reflect(platform::TypeBuilder<Catalogue>& t);
};

void RegisterContentTestTypes();

}  // namespace content_test
