/*
 * Tests the panel manager, the model-bound view and the button wrapper on live scene objects.
 * Panel tests build children under one root and then add UIManager, which collects them by name;
 * opening and closing panels writes their hooks to a journal. The view and button tests raise
 * model updates or clicks and check that the reaction stops once the component is gone. The
 * journal and the action counter are globals, so they are reset before a test reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ui/i_presentable.h"
#include "core/ui/ui_button.h"
#include "core/ui/ui_manager.h"
#include "core/ui/ui_panel.h"
#include "core/ui/ui_view.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::UIManager;
using Pelmora::Core::UIPanel;
using Lines = std::vector<std::string>;

// Global because AddComponent builds the panels without arguments, which leaves no way to hand
// them a journal.
Lines g_journal;

// Writes its hooks, and whether it was visible while they ran, into the journal.
class JournalPanel final : public UIPanel {
protected:
    void OnPanelActivate() override { g_journal.push_back("activate " + Owner().Name() + Visible()); }
    void OnPanelDeactivate() override { g_journal.push_back("deactivate " + Owner().Name() + Visible()); }

private:
    // Reads the alpha at the moment the hook runs, so a journal line shows on which side of the
    // visibility change the hook was called.
    std::string Visible() const { return GetComponent<platform::CanvasGroup>()->Alpha > 0 ? " (open)" : " (closed)"; }
};

struct UiManagerTest : ::testing::Test {
    // Declared before root because members are initialised in this order, and the world has to be
    // set up before a scene object is created.
    rolvand::testing::TestWorld world;
    platform::SceneObject& root = platform::SceneObject::Create("menu");
    UIManager* manager = nullptr;

    // Panels are made before the manager, as a scene file would list them below it.
    platform::SceneObject& Panel(const std::string& name, bool active = true)
    {
        platform::SceneObject& o = platform::SceneObject::Create(name, &root.GetTransform());
        // Starts off centre, so that a later position of (0, 0) proves the panel was moved.
        o.AddComponent<platform::RectTransform>().AnchoredPosition = {40, 50};
        o.AddComponent<platform::CanvasGroup>();
        o.AddComponent<JournalPanel>();
        o.SetActive(active);
        return o;
    }
    UIPanel* Get(const std::string& name) const { return manager->GetPanel(name); }
    float Alpha(const std::string& name) const
    {
        // Goes through the scene tree and not through the manager, so the value does not depend on
        // the manager's own lookup.
        return root.GetTransform().Find(name)->Owner().GetComponent<platform::CanvasGroup>()->Alpha;
    }
    void SetUp() override { g_journal.clear(); }
    // Call it after the panels are made: the tests look panels up right afterwards, without a
    // frame step between.
    void MakeManager() { manager = &root.AddComponent<UIManager>(); }
};

TEST_F(UiManagerTest, PanelsStartClosedAndCentredAndOnlyActiveOnesAreKnown)
{
    Panel("A");
    Panel("B");
    Panel("Hidden", false);
    MakeManager();
    ASSERT_NE(Get("A"), nullptr);
    ASSERT_NE(Get("B"), nullptr);
    // An inactive panel is answered with null, just like the unknown name below.
    EXPECT_EQ(Get("Hidden"), nullptr);
    EXPECT_EQ(Get("Nope"), nullptr);
    EXPECT_FLOAT_EQ(Alpha("A"), 0.0f);
    const auto& group = *root.GetTransform().Find("A")->Owner().GetComponent<platform::CanvasGroup>();
    // Being transparent is not enough for a closed panel: one that still blocked raycasts would
    // swallow clicks meant for what lies beneath it.
    EXPECT_FALSE(group.Interactable);
    EXPECT_FALSE(group.BlocksRaycasts);
    // The closed state is checked straight after the manager is added, but the centring only after
    // one frame.
    world.Step();
    EXPECT_EQ(root.GetTransform().Find("A")->Owner().GetComponent<platform::RectTransform>()->AnchoredPosition,
        glm::vec2(0.0f));
}

TEST_F(UiManagerTest, SwitchingPanelsRunsTheHooksInOrder)
{
    Panel("A");
    Panel("B");
    MakeManager();
    struct Step {
        const char* open;  // null: close the current one
        Lines journal;
    };
    // A panel is visible during both of its hooks: it deactivates before it is hidden and
    // activates after it is shown. The third step opens B while B is already open, which is not
    // skipped but runs both hooks again.
    const Step steps[] = {
        {"A", {"activate A (open)"}},
        {"B", {"deactivate A (open)", "activate B (open)"}},
        {"B", {"deactivate B (open)", "activate B (open)"}},
        {nullptr, {"deactivate B (open)"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.open ? std::string("open ") + s.open : std::string("open none"));
        g_journal.clear();
        manager->SetActivePanel(s.open ? Get(s.open) : nullptr);
        EXPECT_EQ(g_journal, s.journal);
        for (const std::string name : {"A", "B"}) {
            // The null test comes first, because comparing a std::string with a null pointer is
            // undefined.
            const bool open = s.open && name == s.open;
            EXPECT_FLOAT_EQ(Alpha(name), open ? 1.0f : 0.0f) << name;
            EXPECT_EQ(Get(name)->IsActive(), open) << name;
        }
    }
    EXPECT_EQ(manager->CurrentActivePanel(), nullptr);
}

TEST_F(UiManagerTest, DuplicatePanelNamesAreReportedAndTheFirstKeepsTheName)
{
    // Kept by address, since the name cannot tell the two panels apart.
    platform::SceneObject& first = Panel("Same");
    Panel("Same");
    MakeManager();
    EXPECT_TRUE(world.Log().Contains("two panels are named 'Same'"));
    EXPECT_EQ(&Get("Same")->Owner(), &first);
}

struct Model final : Pelmora::Core::UI::IPresentable {
    platform::Event<> updated;
    int value = 0;
    platform::Event<>& OnUpdatedEvent() override { return updated; }
    void Set(int v)
    {
        // Stored before the event is raised, so a listener that reads the model while redrawing
        // sees the new value.
        value = v;
        updated.Raise();
    }
};

class ModelView final : public Pelmora::Core::UI::UIView<Model> {
public:
    std::vector<int> drawn;

protected:
    // The -1 marks a redraw without a model, so an extra redraw while unbinding would show up in
    // the list.
    void UpdateView() override { drawn.push_back(_boundObject ? _boundObject->value : -1); }
};

TEST(UiView, RedrawsForTheModelBoundLastOnlyAndNotAfterItIsGone)
{
    rolvand::testing::TestWorld world;
    auto first = std::make_shared<Model>();
    auto second = std::make_shared<Model>();
    first->value = 1;
    second->value = 2;
    platform::SceneObject& o = platform::SceneObject::Create("view");
    ModelView& view = o.AddComponent<ModelView>();
    view.Setup(first);
    first->Set(11);
    view.Setup(second);
    EXPECT_EQ(view.GetBoundObject(), second);
    first->Set(12);
    second->Set(22);
    // Setup draws at once: binding first gives 1, its update 11, binding second gives 2. The
    // update to 12 is ignored because first is no longer bound, and 22 comes from second.
    EXPECT_EQ(view.drawn, (std::vector<int>{1, 11, 2, 22}));

    platform::DestroyImmediate(o);
    first->Set(13);
    second->Set(23);  // under ASan, a view still listening would be a use after free
    // The view no longer exists here, so the listener counts of the models, which the test still
    // owns, show that it let go of both.
    EXPECT_EQ(first->updated.ListenerCount(), 0);
    EXPECT_EQ(second->updated.ListenerCount(), 0);
}

int g_actions = 0;

class CountingButton final : public Pelmora::Core::UI::UIButton {
protected:
    void DoAction() override { ++g_actions; }
};

TEST(UiButton, DoActionRunsOncePerClickUntilTheButtonIsDestroyed)
{
    rolvand::testing::TestWorld world;
    g_actions = 0;
    platform::SceneObject& o = platform::SceneObject::Create("sound");
    // Added before CountingButton, which looks for its Button when it is added, as the next test
    // shows.
    platform::Button& button = o.AddComponent<platform::Button>();
    CountingButton& ours = o.AddComponent<CountingButton>();
    button.Click();
    button.Click();
    EXPECT_EQ(g_actions, 2);
    // Removes just the wrapper; the platform button stays and can still be clicked.
    platform::DestroyImmediate(ours);
    button.Click();
    EXPECT_EQ(g_actions, 2);
}

TEST(UiButton, WithoutAButtonItReportsAndListensToNothing)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject& o = platform::SceneObject::Create("broken");
    o.AddComponent<CountingButton>();
    EXPECT_TRUE(world.Log().Contains("Button component not found!"));
    // A Button that arrives later is not picked up, so its click leaves the counter at 0.
    platform::Button& late = o.AddComponent<platform::Button>();
    g_actions = 0;
    late.Click();
    EXPECT_EQ(g_actions, 0);
}

}  // namespace
