/*
 * Checks which object a screen-point raycast returns when UI graphics overlap, and the order in
 * which UI elements are collected for drawing. The tests build a fresh UiWorld with a 1080 × 1920
 * canvas, add images, change flags or structure, and then ask the current EventSystem what lies at
 * a point, usually the centre (540, 960). The test of kept targets is the one that steps a frame
 * before each raycast, because it carries a single world through a chain of changes.
 */
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rolvand::testing {
namespace {

using platform::CanvasGroup;
using platform::EventSystem;
using platform::SceneObject;

// A full-screen backdrop, and in front of it a panel (with a group) holding a centred image.
struct Layers {
    // Members are initialised in declaration order and the scene relies on it: the backdrop comes
    // first, so it is the earlier sibling and lies underneath, and `panel` must exist before
    // `front` is parented to it. Front covers x 390 to 690 and y 810 to 1110 on the screen.
    explicit Layers(UiWorld& ui)
        : backdrop(ui.AddImage("Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})),
          panel(ui.AddRect("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).Owner()),
          group(panel.AddComponent<CanvasGroup>()),
          front(ui.AddImage("Front", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}}, &panel))
    {
    }
    platform::Image& backdrop;
    SceneObject& panel;
    CanvasGroup& group;
    platform::Image& front;
};

TEST(EventSystemHits, TopmostHittableGraphicThroughCanvasGroups)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and reach the
        // scene through their argument.
        void (*change)(Layers&);
        // Null means that the ray must find nothing at the centre.
        const char* hitAtCentre;
    } cases[] = {
        {"the front image is on top", [](Layers&) {}, "Front"},
        {"a transparent group still catches", [](Layers& l) { l.group.Alpha = 0; }, "Front"},
        {"a group that does not block lets it through", [](Layers& l) { l.group.BlocksRaycasts = false; }, "Backdrop"},
        {"a disabled group has no say", [](Layers& l) { l.group.BlocksRaycasts = false; l.group.SetEnabled(false); }, "Front"},
        {"a non-interactable group still blocks", [](Layers& l) { l.group.Interactable = false; }, "Front"},
        {"an image that is no raycast target", [](Layers& l) { l.front.RaycastTarget = false; }, "Backdrop"},
        {"a disabled image", [](Layers& l) { l.front.SetEnabled(false); }, "Backdrop"},
        {"an inactive panel", [](Layers& l) { l.panel.SetActive(false); }, "Backdrop"},
        {"nothing hittable at all", [](Layers& l) { l.front.RaycastTarget = false; l.backdrop.RaycastTarget = false; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // World and layers are rebuilt for each case, so a flag changed by one cannot leak into
        // the next.
        UiWorld ui;
        Layers layers(ui);
        c.change(layers);
        SceneObject* hit = EventSystem::Current()->Raycast({540, 960});
        if (c.hitAtCentre) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->Name(), c.hitAtCentre);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
        // Outside the front image only the backdrop is there.
        SceneObject* edge = EventSystem::Current()->Raycast({20, 20});
        // (20, 20) lies outside Front, and the panel covering it has no graphic of its own to hit.
        // The last case also switches the backdrop off, so there the expected name is empty.
        EXPECT_EQ(edge ? edge->Name() : "", layers.backdrop.RaycastTarget ? "Backdrop" : "");
    }
}

TEST(EventSystemHits, NestedGroupsCombineWithAnd)
{
    UiWorld ui;
    Layers layers(ui);
    layers.group.BlocksRaycasts = false;
    // The inner group blocks but the outer one does not: true AND false is false, so the ray
    // passes Front. If the innermost group alone decided, Front would be hit.
    layers.front.Owner().AddComponent<CanvasGroup>().BlocksRaycasts = true;
    EXPECT_EQ(EventSystem::Current()->Raycast({540, 960})->Name(), "Backdrop");
}

TEST(EventSystemHits, LaterSiblingsAndHigherCanvasesAreOnTop)
{
    UiWorld ui;
    // Both take the default layout, the same 100 × 100 square at the centre, so sibling order
    // alone decides.
    ui.AddImage("First");
    ui.AddImage("Second");
    EXPECT_EQ(EventSystem::Current()->Raycast({540, 960})->Name(), "Second");

    // A canvas made later but sorted lower stays under.
    SceneObject& under = SceneObject::Create("Under");
    // Sort order has to outweigh age here: if the newest canvas won, the raycast would return
    // UnderImage.
    under.AddComponent<platform::Canvas>().SortOrder = -1;
    ui.AddImage("UnderImage", {}, &under);
    EXPECT_EQ(EventSystem::Current()->Raycast({540, 960})->Name(), "Second");

    SceneObject& over = SceneObject::Create("Over");
    over.AddComponent<platform::Canvas>().SortOrder = 5;
    ui.AddImage("OverImage", {}, &over);
    EXPECT_EQ(EventSystem::Current()->Raycast({540, 960})->Name(), "OverImage");
}

// What may be hit is kept from one call to the next: every change below must show in the very next frame.
TEST(EventSystemHits, KeptTargetsFollowTheSceneFromFrameToFrame)
{
    UiWorld ui;
    Layers layers(ui);
    // Steps first, so the raycast sees the frame after the change, and turns a null hit into a
    // name that can be compared.
    const auto hitAtCentre = [&]() -> std::string {
        ui.Step();
        const SceneObject* hit = EventSystem::Current()->Raycast({540, 960});
        return hit ? hit->Name() : "nothing";
    };
    ASSERT_EQ(hitAtCentre(), "Front");

    platform::Image& shown = ui.AddImage("Shown", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
    EXPECT_EQ(hitAtCentre(), "Shown") << "a new image on top";
    shown.Owner().GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(hitAtCentre(), "Front") << "moved first among its siblings, it is under the others";
    // The canvas has three children (Backdrop, Panel, Shown), so 5 is past the last index, 2. The
    // next check needs Shown above Backdrop again.
    shown.Owner().GetTransform().SetSiblingIndex(5);
    layers.front.Owner().SetActive(false);
    EXPECT_EQ(hitAtCentre(), "Shown");
    shown.Owner().SetActive(false);
    EXPECT_EQ(hitAtCentre(), "Backdrop") << "both hidden";
    layers.front.Owner().SetActive(true);
    EXPECT_EQ(hitAtCentre(), "Front") << "shown again";
    layers.front.SetEnabled(false);
    EXPECT_EQ(hitAtCentre(), "Backdrop") << "switched off";
    layers.front.SetEnabled(true);
    layers.group.BlocksRaycasts = false;
    EXPECT_EQ(hitAtCentre(), "Backdrop") << "a group's flag is read when it is asked";
    layers.group.BlocksRaycasts = true;
    // Front now covers x 790 to 1090, which leaves the centre at 540 free.
    layers.front.Owner().GetComponent<platform::RectTransform>()->AnchoredPosition = {400, 0};
    EXPECT_EQ(hitAtCentre(), "Backdrop") << "a moved image is hit where it is now";
    layers.front.Owner().GetComponent<platform::RectTransform>()->AnchoredPosition = {0, 0};
    EXPECT_EQ(hitAtCentre(), "Front");
    // Front must go with its parent. From here on `panel`, `group` and `front` must no longer be
    // used.
    platform::Destroy(layers.panel);
    EXPECT_EQ(hitAtCentre(), "Backdrop") << "destroyed with its panel";
    // This passes the Image component, not its owner. Shown is still inactive, so nothing hittable
    // remains.
    platform::Destroy(layers.backdrop);
    EXPECT_EQ(hitAtCentre(), "nothing") << "the backdrop's image destroyed";
}

TEST(UiSystem, DrawsParentsBeforeChildrenAndSiblingsInOrder)
{
    UiWorld ui;
    platform::Image& a = ui.AddImage("A");
    ui.AddImage("A1", {}, &a.Owner());
    // A2 carries a text instead of an image, so both kinds of element must fall into one common
    // order.
    ui.AddRect("A2", {}, &a.Owner()).Owner().AddComponent<platform::Text>().SetText("x");
    ui.AddImage("B");
    std::string order;
    // Each name is followed by a space, hence the one that ends the expected string.
    for (const platform::UiElement& e : platform::Runtime::Current().Service<platform::UiSystem>().Collect())
        order += e.component->Owner().Name() + " ";
    EXPECT_EQ(order, "A A1 A2 B ");
}

}  // namespace
}  // namespace rolvand::testing
