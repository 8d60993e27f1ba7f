#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/value_types.h"
#include "platform/graphics/material.h"
#include "platform/scene/behaviour.h"

namespace platform {

class Mesh;

// Draws a built-in mesh with a material at its object's transform.
//
// Materials: a renderer starts with the shared Standard material of its authored Color, so renderers of the
// same colour share one and are drawn together. SharedMaterial() is that shared one: writing it changes every
// renderer that uses it. MaterialInstance() gives this renderer its own copy on first use (recolouring one
// enemy never recolours another); a copy of the renderer made by Instantiate shares that instance until it
// asks for its own.
class MeshRenderer final : public Behaviour {
public:
    bool CastShadows = true;

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    static void Reflect(TypeBuilder<MeshRenderer>& t);

    const std::string& MeshName() const { return _meshName; }
    void SetMesh(std::string name);
    // Null when the name is no built-in mesh (logged once per renderer); such a renderer draws nothing.
    const Mesh* GetMesh() const;

    // The colour authored for this renderer; its starting shared material has it.
    Color AuthoredColor() const { return _color; }
    void SetAuthoredColor(Color color) { _color = color; }

    Material& SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Material& MaterialInstance();
    bool HasOwnMaterial() const { return _ownsMaterial; }

    // Every enabled renderer on an active object; the renderer walks this instead of the scene.
    static const std::vector<MeshRenderer*>& AllEnabled();
    // The transforms of AllEnabled(), index for index: the renderer reads them without going through each
    // renderer's object.
    static const std::vector<const Transform*>& AllEnabledTransforms();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class BodyPoses;

    std::string _meshName = "box";
    Color _color = Color::White();

    mutable const Mesh* _mesh = nullptr;
    mutable std::string _resolvedName;
    mutable bool _resolved = false;
    mutable std::shared_ptr<Material> _material;
    // The authored colour that _material was picked for, while it is still the shared one of that colour.
    mutable Color _materialFor;
    mutable bool _materialFromColor = false;
    bool _ownsMaterial = false;
    std::size_t _enabledIndex = 0;
    // The renderer's drawing: the nearest rigidbody at or above the object (none: a null id), found again only
    // when some object's components or parents have changed since.
    mutable ObjectId _body;
    mutable std::uint64_t _bodyFoundAt = ~std::uint64_t{0};
};

}  // namespace platform
