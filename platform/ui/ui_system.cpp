/*
 * Turns the active canvases into a list of UI elements in drawing order, paints them as one mesh
 * over the frame and finds the component under a screen point. Roots sorts the root canvases, and
 * a depth-first walk from each lays out rectangles and gathers group state on the way down; later
 * elements lie in front, so hit tests go backwards. Painting repeats that walk for each frame,
 * while HitAt keeps the list of targets between calls and works out positions only for the nodes
 * it needs.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <unordered_map>

#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_painter.h"

namespace platform {

// An element listed for its pointer handler has no graphic, so only its group and rectangle
// decide.
bool UiElement::Hits(glm::vec2 screen) const
{
    if (!group.blocksRaycasts || (graphic && !graphic->RaycastTarget))
        return false;
    return geometry.Contains(screen);
}

UiSystem::UiSystem(Runtime& runtime) : _runtime(runtime), _painter(std::make_unique<UiPainter>())
{
    AddOverlayPainter(*this, OVERLAY_ORDER);
}

UiSystem::~UiSystem() { RemoveOverlayPainter(*this); }

// Removing first keeps a canvas from being listed twice. Adding it again gives it a new, higher
// order, which moves it in front of others with the same SortOrder.
void UiSystem::AddCanvas(Canvas& canvas)
{
    RemoveCanvas(canvas);
    _canvases.push_back({&canvas, _nextOrder++});
}

void UiSystem::RemoveCanvas(Canvas& canvas)
{
    std::erase_if(_canvases, [&](const Entry& e) { return e.canvas == &canvas; });
}

const UiRole& UiRoleOf(const Component& component)
{
    // Every component of one registered type has the same dynamic type, so its answers hold for all of them.
    static std::unordered_map<const TypeInfo*, UiRole> roles;
    // The casts run once per type and are then looked up. Callers may keep the returned reference,
    // since an unordered_map does not move its elements when it grows.
    const TypeInfo* type = &component.Type();
    if (const auto found = roles.find(type); found != roles.end())
        return found->second;
    UiRole role;
    role.behaviour = dynamic_cast<const Behaviour*>(&component) != nullptr;
    role.graphic = dynamic_cast<const Graphic*>(&component) != nullptr;
    role.handler = dynamic_cast<const UiPointerHandler*>(&component) != nullptr;
    return roles.emplace(type, role).first->second;
}

namespace {

// Adds an object's elements before its children's, so children lie in front of their parent.
// geometry is the object's own, already laid out by the caller; group is a copy, so what this
// object's groups change reaches its descendants but not its siblings.
void Visit(const SceneObject& object, const UiGeometry& geometry, GroupState group, std::vector<UiElement>& out)
{
    group.ApplyAll(object);
    for (const auto& c : object.Components()) {
        const UiRole& role = UiRoleOf(*c);
        if (!role.behaviour || !static_cast<const Behaviour*>(c.get())->IsActiveAndEnabled())
            continue;
        // A graphic that also handles pointers is listed once, as a graphic, so its RaycastTarget
        // decides whether it can be hit.
        if (role.graphic)
            out.push_back({static_cast<const Graphic*>(c.get()), c.get(), geometry, group});
        else if (role.handler && dynamic_cast<const UiPointerHandler*>(c.get())->HitsOwnRect())
            out.push_back({nullptr, c.get(), geometry, group});
    }
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        const SceneObject& child = t.GetChild(i)->Owner();
        if (!child.ActiveInHierarchy())
            continue;
        const RectTransform* rect = child.GetComponent<RectTransform>();
        // A child without a RectTransform passes its parent's rectangle on to its own children.
        Visit(child, rect ? rect->LayOut(geometry) : geometry, group, out);
    }
}

}  // namespace

void UiSystem::Roots(std::vector<Entry>& roots) const
{
    roots.clear();
    // A nested canvas is not a root; the walk meets it as an ordinary child, so its SortOrder has
    // no effect here.
    for (const Entry& e : _canvases)
        if (e.canvas->IsActiveAndEnabled() && e.canvas->IsRoot())
            roots.push_back(e);
    // Sorted by SortOrder, then by registration: canvases with (SortOrder, order) of (5, 0), (0,
    // 1) and (0, 2) come out as (0, 1), (0, 2), (5, 0), the last one in front.
    std::stable_sort(roots.begin(), roots.end(), [](const Entry& a, const Entry& b) {
        return a.canvas->SortOrder != b.canvas->SortOrder ? a.canvas->SortOrder < b.canvas->SortOrder : a.order < b.order;
    });
}

std::vector<UiElement> UiSystem::Collect() const
{
    std::vector<Entry> roots;
    Roots(roots);
    std::vector<UiElement> elements;
    for (const Entry& e : roots) {
        // A group above the canvas still counts.
        GroupState above;
        if (const Transform* parent = e.canvas->GetTransform().Parent())
            above = GroupState::Of(parent->Owner());
        Visit(e.canvas->Owner(), e.canvas->RootGeometry(), above, elements);
    }
    return elements;
}

// The result points into elements, so it is valid only while that vector lives unchanged.
const UiElement* UiSystem::Raycast(const std::vector<UiElement>& elements, glm::vec2 screen)
{
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->Hits(screen))
            return &*it;
    return nullptr;
}

Component* UiSystem::HitAt(glm::vec2 screen) const
{
    Roots(_hits.scratch);
    // Comparing the order as well as the address tells a canvas that was removed and added again,
    // or a new one at an old address, from the one listed before.
    const auto same = [](const Entry& a, const Entry& b) { return a.canvas == b.canvas && a.order == b.order; };
    if (!_hits.built || _hits.structure != SceneObject::StructureVersion() ||
        _hits.active != _runtime.ActiveVersion() ||
        !std::equal(_hits.roots.begin(), _hits.roots.end(), _hits.scratch.begin(), _hits.scratch.end(), same))
        RebuildHitTargets();
    // Advanced before a node is evaluated, so that results stored by the previous call no longer
    // count as current.
    ++_hits.call;
    for (auto it = _hits.targets.rbegin(); it != _hits.targets.rend(); ++it) {
        // Read on each call, so switching it needs no rebuild, and tested before the node so that
        // no layout is spent on a graphic that cannot be hit.
        if (it->graphic && !it->graphic->RaycastTarget)
            continue;
        const HitNode& node = EvaluateHitNode(it->node);
        if (node.group.blocksRaycasts && node.geometry.Contains(screen))
            return it->component;
    }
    return nullptr;
}

// Relies on HitAt having just filled scratch with the current roots.
void UiSystem::RebuildHitTargets() const
{
    _hits.roots = _hits.scratch;
    _hits.structure = SceneObject::StructureVersion();
    _hits.active = _runtime.ActiveVersion();
    _hits.built = true;
    _hits.nodes.clear();
    _hits.groups.clear();
    _hits.targets.clear();
    for (const Entry& e : _hits.roots)
        ListHitTargets(e.canvas->Owner(), -1, e.canvas);
}

// The same walk as Visit, keeping what it found instead of where it is.
void UiSystem::ListHitTargets(const SceneObject& object, int parent, const Canvas* canvas) const
{
    const int index = static_cast<int>(_hits.nodes.size());
    // A canvas node takes its geometry from the canvas, so its RectTransform is left out. Its
    // groups are added before the walk goes down to the children, which keeps them in one unbroken
    // range from groupsBegin to groupsEnd.
    HitNode node{&object, parent, canvas, canvas ? nullptr : object.GetComponent<RectTransform>(),
        static_cast<int>(_hits.groups.size()), 0, 0, {}, {}};
    for (const auto& c : object.Components())
        if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            _hits.groups.push_back(group);
    node.groupsEnd = static_cast<int>(_hits.groups.size());
    _hits.nodes.push_back(node);
    for (const auto& c : object.Components()) {
        const UiRole& role = UiRoleOf(*c);
        if (!role.behaviour || !static_cast<const Behaviour*>(c.get())->IsActiveAndEnabled())
            continue;
        if (role.graphic)
            _hits.targets.push_back({static_cast<const Graphic*>(c.get()), c.get(), index});
        else if (role.handler && dynamic_cast<const UiPointerHandler*>(c.get())->HitsOwnRect())
            _hits.targets.push_back({nullptr, c.get(), index});
    }
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        const SceneObject& child = t.GetChild(i)->Owner();
        if (child.ActiveInHierarchy())
            ListHitTargets(child, index);
    }
}

// Works out a node's rectangle and group state at most once per HitAt call, asking its parent
// first, up to the canvas node, where the recursion ends. The references stay valid because no
// node is added meanwhile.
const UiSystem::HitNode& UiSystem::EvaluateHitNode(int index) const
{
    HitNode& node = _hits.nodes[static_cast<std::size_t>(index)];
    if (node.evaluated == _hits.call)
        return node;
    if (node.canvas) {
        node.geometry = node.canvas->RootGeometry();
        // A group above the canvas still counts.
        const Transform* above = node.object->GetTransform().Parent();
        node.group = above ? GroupState::Of(above->Owner()) : GroupState{};
    } else {
        const HitNode& parent = EvaluateHitNode(node.parent);
        node.geometry = node.rect ? node.rect->LayOut(parent.geometry) : parent.geometry;
        node.group = parent.group;
    }
    for (int g = node.groupsBegin; g < node.groupsEnd; ++g)
        node.group.Apply(*_hits.groups[static_cast<std::size_t>(g)]);
    node.evaluated = _hits.call;
    return node;
}

void UiSystem::BuildMesh(UiMesh& mesh) const
{
    mesh.Clear();
    // Elements without a graphic exist only for pointer hits and add no triangles.
    for (const UiElement& e : Collect())
        if (e.graphic)
            e.graphic->Populate(mesh, e.geometry, e.group.alpha);
}

void UiSystem::PrepareOverlay() { _painter->Prepare(); }
void UiSystem::ReleaseOverlayGpu() { _painter->Release(); }

void UiSystem::PaintOverlay(int framebufferWidth, int framebufferHeight)
{
    // Reset before the early return, so a frame with nothing to draw reports no draw call.
    _drawCalls = 0;
    BuildMesh(_mesh);
    if (_mesh.Vertices().empty())
        return;
    const glm::vec2 screen{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
    _drawCalls = _painter->Draw(_mesh, screen, framebufferWidth, framebufferHeight) ? 1 : 0;
}

}  // namespace platform
