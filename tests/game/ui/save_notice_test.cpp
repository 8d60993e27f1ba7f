/*
 * Checks a notice that tells the player when progress cannot be saved, using an in-memory store
 * that either fails to save or works normally. NoticeWorld makes that store current, builds the
 * notice with its panel and text, and steps the world once so the component can react. The tests
 * then move time on and read the panel state, so the store must be in place before the first step.
 */
#include <gtest/gtest.h>

#include "game/ui/save_notice.h"
#include "platform/store/memory_store.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

using Rolvand::Scripts::UI::SaveNotice;

namespace {

// The notice on its panel, over a store that can or cannot save.
struct NoticeWorld {
    explicit NoticeWorld(platform::KeyValueStore& store)
    {
        platform::Store::SetCurrent(&store);
        platform::SceneObject& host = platform::SceneObject::Create("SaveNotice");
        host.AddComponent<platform::RectTransform>();
        platform::SceneObject& panel = platform::SceneObject::Create("Panel", &host.GetTransform());
        panel.AddComponent<platform::RectTransform>();
        text = &panel.AddComponent<platform::Text>();
        notice = &host.AddComponent<SaveNotice>();
        notice->Panel = &panel;
        notice->Message = text;
        notice->ShowSeconds = 2.0f;
        world.Step();
    }
    // The replacement store belongs to the test, so the world's own store becomes current again
    // before either is destroyed.
    ~NoticeWorld() { platform::Store::SetCurrent(&world.Store()); }

    bool PanelShown() const { return notice->Panel->ActiveSelf(); }

    rolvand::testing::TestWorld world;
    SaveNotice* notice = nullptr;
    platform::Text* text = nullptr;
};

}  // namespace

TEST(SaveNotice, TellsThePlayerOnceInTurkishWhenProgressCannotBeSavedAndTheGameGoesOn)
{
    platform::MemoryStore noFile(true);
    NoticeWorld w(noFile);
    w.world.Step();
    ASSERT_TRUE(w.PanelShown());
    EXPECT_EQ(w.text->GetText(), SaveNotice::TEXT);
    EXPECT_NE(w.text->GetText().find("kaydedilemiyor"), std::string::npos);

    // Three seconds is past the two seconds in ShowSeconds, so the panel has had time to close.
    w.world.StepSeconds(3.0f);
    EXPECT_FALSE(w.PanelShown()) << "the message goes after a while";
    w.world.StepSeconds(30.0f);
    EXPECT_FALSE(w.PanelShown()) << "and is not shown again in the same session";
}

TEST(SaveNotice, StaysHiddenWhileTheStoreSaves)
{
    platform::MemoryStore saving;
    NoticeWorld w(saving);
    w.world.StepSeconds(3.0f);
    EXPECT_FALSE(w.PanelShown());
    EXPECT_FALSE(w.notice->Shown());
}
