#pragma once

#include <string>

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Text;
}

namespace Rolvand::Scripts::UI {

// Tells the player, once a session and on screen, that progress is not being saved (a full disk, a read-only or
// missing store file), and keeps asking the store to try again while that lasts. Lives for the process, on its
// own canvas above every level's UI; the game plays on underneath.
class SaveNotice final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::SceneObject> Panel;  // hidden until needed
    platform::Ref<platform::Text> Message;       // on the panel
    float ShowSeconds = 6.0f;               // real time the message stays up
    float RetrySeconds = 5.0f;              // real time between the store's retries while it cannot save

    static constexpr const char* TEXT = "İlerlemen şu an kaydedilemiyor. Oyun sürüyor; kayıt yeniden denenecek.";

    static void Reflect(platform::TypeBuilder<SaveNotice>& t);

    bool Shown() const { return _shown; }

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    bool _shown = false;
    float _hideAt = 0.0f;
    float _nextRetry = 0.0f;
};

}  // namespace Rolvand::Scripts::UI
