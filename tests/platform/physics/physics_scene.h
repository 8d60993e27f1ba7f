/*
 * The pieces are used in a fixed order: Placed makes the object, the Add functions hang a body and
 * shapes on it, and Record attaches the listener. References are returned so that a test can go on
 * adjusting a part. Lines enter the log in the order the callbacks arrive, and tests compare that
 * order exactly.
 */
#pragma once

// Small worlds for the physics tests: boxes, spheres and capsules in one call, and a behaviour that writes
// every contact callback it gets into a shared log as "Receiver:Event(Other)".

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_object.h"

namespace rolvand::testing {

using EventLog = std::vector<std::string>;

class ContactRecorder final : public platform::Behaviour {
public:
    // Not owned: the log must outlive the callbacks. While null nothing is written, but OnEnter
    // still runs.
    EventLog* Log = nullptr;
    // Called for trigger and collision enters, not for exits. It may destroy or deactivate either
    // side.
    std::function<void(ContactRecorder&, platform::Collider& other)> OnEnter;

protected:
    void OnTriggerEnter(platform::Collider& other) override { Enter("TriggerEnter", other); }
    void OnTriggerExit(platform::Collider& other) override { Write("TriggerExit", other); }
    void OnCollisionEnter(const platform::Contact& c) override { Enter("CollisionEnter", *c.other); }
    void OnCollisionExit(const platform::Contact& c) override { Write("CollisionExit", *c.other); }

private:
    void Write(const char* what, const platform::Collider& other)
    {
        if (Log)
            Log->push_back(Owner().Name() + ":" + what + "(" + other.Owner().Name() + ")");
    }
    void Enter(const char* what, platform::Collider& other)
    {
        // Writes before calling OnEnter, because afterwards the collider or its object may be
        // gone. Nothing here touches them once OnEnter returns.
        Write(what, other);
        if (OnEnter)
            OnEnter(*this, other);
    }
};

inline platform::SceneObject& Placed(const char* name, glm::vec3 position, int layer)
{
    platform::SceneObject& o = platform::SceneObject::Create(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    return o;
}

inline platform::BoxCollider& AddBox(platform::SceneObject& o, glm::vec3 size, bool trigger = false)
{
    auto& box = o.AddComponent<platform::BoxCollider>();
    box.Size = size;
    box.IsTrigger = trigger;
    return box;
}

inline platform::SphereCollider& AddSphere(platform::SceneObject& o, float radius, bool trigger = false)
{
    auto& sphere = o.AddComponent<platform::SphereCollider>();
    sphere.Radius = radius;
    sphere.IsTrigger = trigger;
    return sphere;
}

// By default a dynamic body that falls; pass `kinematic` for one that code moves.
inline platform::Rigidbody& AddBody(platform::SceneObject& o, bool kinematic = false, bool gravity = true)
{
    auto& body = o.AddComponent<platform::Rigidbody>();
    body.SetKinematic(kinematic);
    body.SetUseGravity(gravity);
    return body;
}

// Keeps the address of `log`, not a copy, so several recorders can share one log and their lines
// interleave in callback order.
inline ContactRecorder& Record(platform::SceneObject& o, EventLog& log)
{
    auto& r = o.AddComponent<ContactRecorder>();
    r.Log = &log;
    return r;
}

}  // namespace rolvand::testing
