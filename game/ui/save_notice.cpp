/*
 * Polls the store each frame and acts on it only while it reports that it is not saving. The first
 * such frame opens the panel and sets both deadlines; later ones call Sync whenever RetrySeconds
 * has passed. _shown is never cleared, which limits the message to one showing.
 */
#include "game/ui/save_notice.h"

#include "platform/base/time.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::UI {

void SaveNotice::Reflect(platform::TypeBuilder<SaveNotice>& t)
{
    t.Field("Panel", &SaveNotice::Panel)
        .Field("Message", &SaveNotice::Message).Field("ShowSeconds", &SaveNotice::ShowSeconds).Field("RetrySeconds",
        &SaveNotice::RetrySeconds);
}

void SaveNotice::OnCreate() { Owner().MarkPersistent(); }

void SaveNotice::OnStart()
{
    if (Panel)
        Panel->SetActive(false);
}

void SaveNotice::OnFrame()
{
    platform::KeyValueStore& store = platform::Store::Current();
    const float now = platform::Time::RealTime();
    // Comes before the Saving() return so the panel still closes on time once saving works again.
    if (_shown && Panel && Panel->ActiveSelf() && now >= _hideAt)
        Panel->SetActive(false);
    if (store.Saving())
        return;
    if (!_shown) {
        _shown = true;
        _hideAt = now + ShowSeconds;
        _nextRetry = now + RetrySeconds;
        if (Message)
            Message->SetText(TEXT);
        if (Panel)
            Panel->SetActive(true);
    }
    if (now >= _nextRetry) {
        _nextRetry = now + RetrySeconds;
        store.Sync();
    }
}

}  // namespace Rolvand::Scripts::UI
