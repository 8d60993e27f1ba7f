/*
 * Tracks the enabled mesh renderers and resolves each one's mesh and material on demand. Renderers
 * and their transforms sit in two parallel lists, which OnEnable and OnDisable must change
 * together so that an index means the same object in both. GetMesh and SharedMaterial cache their
 * results and look again when the name or colour differs.
 */
#include "platform/scene/type_registry.h"
#include "platform/graphics/mesh_renderer.h"

#include "platform/graphics/mesh.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {

std::vector<MeshRenderer*>& EnabledRenderers()
{
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

std::vector<const Transform*>& EnabledTransforms()
{
    static std::vector<const Transform*> transforms;
    return transforms;
}

}  // namespace

// Members not listed keep their defaults: the copy owns no material, looks up its mesh itself and
// gets a list slot when enabled.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other),
      CastShadows(other.CastShadows),
      _meshName(other._meshName),
      _color(other._color),
      _material(other._material),
      _materialFor(other._materialFor),
      _materialFromColor(other._materialFromColor)
{
    // The copy shares the original's material, own instance or not, and makes its own when it writes one.
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t)
{
    t.Field("Mesh", &MeshRenderer::_meshName);
    t.Field("Color", &MeshRenderer::_color);
    t.Field("CastShadows", &MeshRenderer::CastShadows);
}

void MeshRenderer::OnEnable()
{
    _enabledIndex = EnabledRenderers().size();
    EnabledRenderers().push_back(this);
    EnabledTransforms().push_back(&GetTransform());
}

void MeshRenderer::OnDisable()
{
    auto& list = EnabledRenderers();
    auto& transforms = EnabledTransforms();
    // The last entry fills the gap, so removal takes constant time but changes the order:
    // disabling B in [A, B, C, D] leaves [A, D, C], and D's index becomes 1. If this is the last
    // entry, it is written onto itself and popped.
    MeshRenderer* last = list.back();
    list[_enabledIndex] = last;
    transforms[_enabledIndex] = transforms.back();
    last->_enabledIndex = _enabledIndex;
    list.pop_back();
    transforms.pop_back();
}

const std::vector<MeshRenderer*>& MeshRenderer::AllEnabled() { return EnabledRenderers(); }
const std::vector<const Transform*>& MeshRenderer::AllEnabledTransforms() { return EnabledTransforms(); }

void MeshRenderer::SetMesh(std::string name)
{
    _meshName = std::move(name);
    _resolved = false;
}

const Mesh* MeshRenderer::GetMesh() const
{
    // Content writes the name through the registry, so the cache checks the name rather than trusting setters.
    if (!_resolved || _resolvedName != _meshName) {
        _mesh = Mesh::Find(_meshName);
        _resolvedName = _meshName;
        // Set even when the lookup fails, so an unknown name is warned about once and not at every
        // call.
        _resolved = true;
        if (!_mesh)
            Log::Warning("MeshRenderer on '" + Owner().Name() + "': no mesh named '" + _meshName +
                "' (box, sphere, capsule, cylinder, plane, quad); it draws nothing");
    }
    return _mesh;
}

Material& MeshRenderer::SharedMaterial() const
{
    // A new authored colour replaces only a material that was picked by colour; one that was set
    // or instanced stays.
    if (!_material || (_materialFromColor && !(_materialFor == _color))) {
        _material = Material::SharedStandard(_color);
        _materialFor = _color;
        _materialFromColor = true;
    }
    return *_material;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material)
{
    // After a null material, the next SharedMaterial call falls back to the authored colour.
    _material = std::move(material);
    _materialFromColor = false;
    _ownsMaterial = false;
}

Material& MeshRenderer::MaterialInstance()
{
    if (!_ownsMaterial) {
        // Copies whatever SharedMaterial picks, so the instance starts out looking the same.
        _material = std::make_shared<Material>(SharedMaterial());
        _materialFromColor = false;
        _ownsMaterial = true;
    }
    return *_material;
}

}  // namespace platform
