#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/services/ad_provider.h"
#include "platform/services/services_config.h"

namespace platform {

class AdPlaceholder;

// A rewarded-video network that runs on this machine, for the desktop build and for tests. It behaves like a
// mediation network: a load becomes ready after Settings().loadSeconds (or fails, with failLoad), and a show
// puts a full-screen video placeholder over the game: a countdown of videoSeconds and a close button. It
// reports, in order: show and a status change (started) when the video appears; complete and a status change
// (finished) when the countdown ends; dismiss when the player closes it, early or not. A tap on the video
// outside the close button reports a click. With failShow a show reports fail-to-show and nothing appears.
// The countdown runs on real time and stands still while the app is paused. The placeholder is made of UI
// widgets (see AdPlaceholder), headless too, so a test presses its close button as a finger would.
class LocalAdProvider final : public AdProvider {
public:
    explicit LocalAdProvider(LocalAdSettings settings);
    ~LocalAdProvider() override;

    bool Start(const AdIdentifiers& ids, AdProviderListener& listener) override;
    void Load() override;
    bool IsReady() const override { return _loaded; }
    void Show() override;
    void Lifecycle(AppLifecycle notice) override;
    void Tick(float realSeconds) override;

    LocalAdSettings& Settings() { return _settings; }
    const LocalAdSettings& Settings() const { return _settings; }
    bool IsShowing() const { return _showing; }
    bool IsLoading() const { return _loading; }
    // Seconds of the countdown still to go (0 once watched).
    float RemainingSeconds() const { return _remaining; }
    // Closes the video, as its close button does.
    void Close();
    // A tap on the video, as the player's.
    void Click();
    // Where the close button of the open video is, in pixels from the bottom-left.
    glm::vec2 CloseButtonCenter() const;

private:
    LocalAdSettings _settings;
    AdProviderListener* _listener = nullptr;
    std::unique_ptr<AdPlaceholder> _placeholder;
    bool _started = false;
    bool _loading = false;
    float _loadLeft = 0.0f;
    bool _loaded = false;
    bool _showing = false;
    bool _completed = false;
    bool _paused = false;
    float _remaining = 0.0f;
};

}  // namespace platform
