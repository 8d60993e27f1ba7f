/*
 * Drives buttons with a simulated pointer on a small screen and checks selection, clicks, tints
 * and callbacks. Presses, moves and releases take effect when the world steps, so each is followed
 * by its own frame. Screen builds the widgets and counts clicks through a listener; one helper
 * behaviour records authored calls and another notes what is selected during the press frame. Each
 * test builds its own UiWorld first, because the widgets live in it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/type_registry.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rolvand::testing {
namespace {

using platform::Button;
using platform::EventSystem;
using platform::SceneObject;

// What a button's authored OnClick list calls.
class ClickLog final : public platform::Behaviour {
public:
    std::vector<std::string> calls;
    void Plain() { calls.push_back("plain"); }
    void WithNumber(int n) { calls.push_back("number " + std::to_string(n)); }
    // Authored callbacks find methods by these names, so the strings here must match those put
    // into OnClick entries.
    static void Reflect(platform::TypeBuilder<ClickLog>& t)
    {
        t.Method("Plain", &ClickLog::Plain);
        t.Method("WithNumber", &ClickLog::WithNumber);
    }
};

// Reads the selected object in its frame step, as the main menu does.
class SelectionReader final : public platform::Behaviour {
public:
    // Tells a press that saw nothing selected from a press that was never seen, as both leave the
    // pointer null.
    bool sawPress = false;
    SceneObject* selectedAtPress = nullptr;
    void OnFrame() override
    {
        if (platform::Input::PointerDown()) {
            sawPress = true;
            // Taken during the press frame itself; reading it after the step would not show
            // whether the selection was settled in time.
            selectedAtPress = EventSystem::CurrentSelected();
        }
    }
};

// Left: a button with a label; right: a plain image; the top of the screen is empty.
struct Screen {
    explicit Screen(UiWorld& ui)
        : buttonImage(ui.AddImage("PlayButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 0}, {300, 200}})),
          button(buttonImage.Owner().AddComponent<Button>()),
          label(ui.AddRect("Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &buttonImage.Owner())
                    .Owner()
                    .AddComponent<platform::Text>()),
          picture(ui.AddImage("Picture", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {250, 0}, {300, 200}}))
    {
        label.SetText("Oyna");
        // The listener captures this, so a Screen must stay where it was built while the
        // subscription is live.
        subscription = button.AddListener([this] { clicks++; });
    }
    // The anchors sit at the screen's centre, 540, 960. The button's centre is 250 to the left of
    // it, at x 290, and the picture's 250 to the right, at 790. Both are 200 high and reach up to
    // y 1060, well below EMPTY.
    static constexpr glm::vec2 ON_BUTTON{290, 960};
    static constexpr glm::vec2 ON_PICTURE{790, 960};
    static constexpr glm::vec2 EMPTY{540, 1800};

    // Keep the order of these members: they are initialised as declared, and the button and the
    // label are both added to the button image's object.
    platform::Image& buttonImage;
    Button& button;
    // Lies over the whole button, with anchors from 0 to 1 and no size of its own, so a press at
    // ON_BUTTON lands on the label too.
    platform::Text& label;
    platform::Image& picture;
    int clicks = 0;
    platform::Subscription subscription;
};

TEST(EventSystem, SelectedIsTheButtonPressedLastOrNoneWhenNoButtonIsPressed)
{
    UiWorld ui;
    Screen screen(ui);
    SelectionReader& reader = SceneObject::Create("Reader").AddComponent<SelectionReader>();
    ui.Step();
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);

    struct Press {
        glm::vec2 at;
        SceneObject* selected;
    } presses[] = {
        {Screen::ON_BUTTON, &screen.button.Owner()},
        {Screen::ON_PICTURE, nullptr},
        {Screen::ON_BUTTON, &screen.button.Owner()},
        {Screen::EMPTY, nullptr},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(::testing::Message() << "press at " << p.at.x << ", " << p.at.y);
        ui.Pointer().Press(p.at);
        ui.Step();
        // Already settled when the behaviours see the press in the same frame.
        EXPECT_TRUE(reader.sawPress);
        EXPECT_EQ(reader.selectedAtPress, p.selected);
        ui.Pointer().Release();
        // Releasing the pointer must leave the selection as the press set it.
        ui.Step();
        EXPECT_EQ(EventSystem::CurrentSelected(), p.selected);
        // Cleared for the next press, or an old sighting would pass for a new one.
        reader.sawPress = false;
    }
    // The label on the button counts as the button.
    EXPECT_EQ(screen.clicks, 2);
}

TEST(Button, ClicksOnlyWhenPressedAndReleasedOverItWhileItTakesInput)
{
    struct Case {
        const char* name;
        // Puts the screen into the state under test before the pointer goes down. The lambdas
        // capture nothing, which is what lets them convert to a plain function pointer.
        void (*change)(Screen&);
        glm::vec2 releaseAt;
        int clicks;
    } cases[] = {
        {"press and release on it", [](Screen&) {}, Screen::ON_BUTTON, 1},
        {"released elsewhere", [](Screen&) {}, Screen::ON_PICTURE, 0},
        {"not interactable", [](Screen& s) { s.button.SetInteractable(false); }, Screen::ON_BUTTON, 0},
        {"in a group that takes no input",
            [](Screen& s) { s.buttonImage.Owner().AddComponent<platform::CanvasGroup>().Interactable = false; },
            Screen::ON_BUTTON, 0},
        {"button component disabled", [](Screen& s) { s.button.SetEnabled(false); }, Screen::ON_BUTTON, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld ui;
        Screen screen(ui);
        c.change(screen);
        ui.Pointer().Press(Screen::ON_BUTTON);
        ui.Step();
        // Moves in a frame of its own while the pointer is held, so the release happens at a place
        // the event system has already seen.
        ui.Pointer().MoveTo(c.releaseAt);
        ui.Step();
        ui.Pointer().Release();
        ui.Step();
        EXPECT_EQ(screen.clicks, c.clicks);
    }
}

TEST(Button, NonInteractableButtonIsNotSelectedAndShowsTheDisabledTint)
{
    UiWorld ui;
    Screen screen(ui);
    screen.button.SetInteractable(false);
    ui.Tap(Screen::ON_BUTTON);
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
    EXPECT_EQ(screen.buttonImage.Tint(), screen.button.DisabledColor);

    // Made interactable again by a group change rather than the flag: the tint follows by the next frame.
    screen.button.Interactable = true;
    // Interactable was written directly as a field, without SetInteractable, so only the frame
    // step can bring the tint up to date.
    ui.Step();
    EXPECT_EQ(screen.buttonImage.Tint(), screen.button.NormalColor);
}

TEST(Button, PressedTintWhileHeldOverIt)
{
    UiWorld ui;
    Screen screen(ui);
    ui.Pointer().Press(Screen::ON_BUTTON);
    ui.Step();
    EXPECT_TRUE(screen.button.IsPressed());
    EXPECT_EQ(screen.buttonImage.Tint(), screen.button.PressedColor);
    // Still held, only no longer over the button: the tint alone goes back to normal before the
    // release.
    ui.Pointer().MoveTo(Screen::EMPTY);
    ui.Step();
    EXPECT_EQ(screen.buttonImage.Tint(), screen.button.NormalColor);
    ui.Pointer().Release();
    ui.Step();
    EXPECT_FALSE(screen.button.IsPressed());
}

TEST(Button, AuthoredCallbacksRunBeforeCodeListenersAndRemovedListenersStop)
{
    // Registers the type under the name that the entries below use to find the component on the
    // target object.
    platform::RegisterComponent<ClickLog>("UiTestClickLog");
    UiWorld ui;
    Screen screen(ui);
    ClickLog& log = SceneObject::Create("Log").AddComponent<ClickLog>();
    screen.button.OnClick.entries.push_back({&log.Owner(), "UiTestClickLog", "WithNumber", {}});
    // The argument's kind and value pick what WithNumber receives, here the int 7. The entry for
    // Plain leaves the argument at its default.
    screen.button.OnClick.entries.back().argument.kind = platform::CallbackArgument::Kind::Int;
    screen.button.OnClick.entries.back().argument.intValue = 7;
    screen.button.OnClick.entries.push_back({&log.Owner(), "UiTestClickLog", "Plain", {}});
    platform::Subscription second = screen.button.AddListener([&] { log.calls.push_back("code"); });

    ui.Tap(Screen::ON_BUTTON);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"number 7", "plain", "code"}));
    EXPECT_EQ(screen.clicks, 1);

    // Takes the two code listeners off in the two possible ways, by RemoveListener and by
    // resetting the subscription. The authored entries are not listeners and keep running, so the
    // second tap still logs them while clicks stays at 1.
    screen.button.RemoveListener(second);
    screen.subscription.Reset();
    log.calls.clear();
    ui.Tap(Screen::ON_BUTTON);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"number 7", "plain"}));
    EXPECT_EQ(screen.clicks, 1);
}

TEST(Button, ClickThatDestroysTheButtonIsSafe)
{
    UiWorld ui;
    Screen screen(ui);
    SceneObject& owner = screen.button.Owner();
    // Added after the Screen's own listener, which counts the click before the button is gone. The
    // object is destroyed at once, while the button is still handling that click.
    platform::Subscription closeSelf = screen.button.AddListener([&] { platform::DestroyImmediate(owner); });
    ui.Tap(Screen::ON_BUTTON);
    EXPECT_EQ(screen.clicks, 1);
    EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
    // Taps the same spot, now without a button. From here on the references in screen to the
    // button, its image and its label must not be used; only the counter is read.
    ui.Tap(Screen::ON_BUTTON);
    EXPECT_EQ(screen.clicks, 1);
}

}  // namespace
}  // namespace rolvand::testing
