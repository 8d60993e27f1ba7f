/*
 * Builds a small tree of UI widgets in code and keeps references to the few that change while the
 * video runs. The provider drives it: Open creates the tree, Update is called with the time left
 * and redraws digits, bar and picture, and Close destroys everything. Presses travel the other
 * way, since the two buttons call the provider's Click and Close, and the provider then decides
 * whether to call back here. All state hangs on the root reference, so Update does nothing while
 * there is no root.
 */
#include "platform/services/ad_placeholder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_provider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

RectTransform& Place(SceneObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
    glm::vec2 size)
{
    auto& rect = o.AddComponent<RectTransform>();
    rect.AnchorMin = anchorMin;
    rect.AnchorMax = anchorMax;
    rect.Pivot = pivot;
    rect.AnchoredPosition = position;
    rect.SizeDelta = size;
    return rect;
}

// Raycast hits are off unless asked for. Only the backdrop and the close button ask, so a press on
// the picture, the bar or a label reaches the backdrop behind it and counts as a tap on the video.
Image& Fill(SceneObject& o, Color color, const char* sprite = "", bool hit = false)
{
    auto& image = o.AddComponent<Image>();
    image.Color = color;
    image.Sprite = platform::Sprite{sprite};
    image.RaycastTarget = hit;
    return image;
}

Text& Label(SceneObject& o, const std::string& text, float size, TextAlignment alignment)
{
    auto& label = o.AddComponent<Text>();
    label.SetText(text);
    label.FontSize = size;
    label.Alignment = alignment;
    label.RaycastTarget = false;
    return label;
}

constexpr glm::vec2 MIDDLE{0.5f, 0.5f};

}  // namespace

AdPlaceholder::AdPlaceholder(LocalAdProvider& provider) : _provider(provider) {}

// The root is persistent and the button listeners capture `this`, so neither may outlive the
// object.
AdPlaceholder::~AdPlaceholder() { Close(); }

void AdPlaceholder::Open()
{
    // A second Open replaces the first tree; without this the old persistent canvas would stay on
    // screen with nothing left to destroy it.
    Close();
    SceneObject& root = SceneObject::Create("AdPlaceholder");
    root.MarkPersistent();
    root.AddComponent<Canvas>().SortOrder = SORT_ORDER;
    _root = root;

    // The backdrop takes every press: a tap on the video is the network's click.
    SceneObject& backdrop = SceneObject::Create("Backdrop", &root.GetTransform());
    // Anchors at opposite corners with no extra size stretch the backdrop over the whole canvas.
    Place(backdrop, {0, 0}, {1, 1}, MIDDLE, {0, 0}, {0, 0});
    Fill(backdrop, {0.05f, 0.06f, 0.09f, 1.0f}, "", true);
    _videoClicked = backdrop.AddComponent<Button>().AddListener([this] { _provider.Click(); });

    SceneObject& picture = SceneObject::Create("Video", &backdrop.GetTransform());
    // 960 by 540 is 16:9. Centred 60 above the middle, the picture spans -210 to 330 vertically;
    // the bar below, centred at -250 and 24 high, spans -262 to -238, which leaves a gap of 28.
    Place(picture, MIDDLE, MIDDLE, MIDDLE, {0, 60}, {960, 540});
    _picture = Fill(picture, {0.35f, 0.4f, 0.55f, 1.0f}, "rounded_rect");
    _picture->Mode = ImageType::Sliced;

    SceneObject& title = SceneObject::Create("Title", &picture.GetTransform());
    // The pivot is the title's bottom edge and the anchors lie on the picture's top edge, so the
    // text sits 24 above the picture.
    Place(title, {0, 1}, {1, 1}, {0.5f, 0}, {0, 24}, {0, 80});
    Label(title, "ÖDÜLLÜ VİDEO", 56, TextAlignment::MiddleCenter);

    SceneObject& countdown = SceneObject::Create("Countdown", &picture.GetTransform());
    Place(countdown, {0, 0}, {1, 1}, MIDDLE, {0, 0}, {0, 0});
    _countdown = Label(countdown, "", 220, TextAlignment::MiddleCenter);

    SceneObject& bar = SceneObject::Create("Progress", &backdrop.GetTransform());
    Place(bar, MIDDLE, MIDDLE, MIDDLE, {0, -250}, {960, 24});
    Fill(bar, {0.25f, 0.25f, 0.28f, 1.0f});
    SceneObject& fill = SceneObject::Create("Watched", &bar.GetTransform());
    Place(fill, {0, 0}, {1, 1}, MIDDLE, {0, 0}, {0, 0});
    _progress = Fill(fill, Color::White());
    _progress->Mode = ImageType::Filled;
    _progress->FillMethod = FillMethod::Horizontal;
    _progress->FillAmount = 0.0f;

    SceneObject& close = SceneObject::Create("Close", &backdrop.GetTransform());
    // Anchor and pivot are both the top right corner, so the negative offset moves the button 40
    // inwards on each axis. The rect is kept for CloseButtonCenter.
    _close = Place(close, {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {130, 130});
    Fill(close, {0.22f, 0.23f, 0.27f, 0.95f}, "circle", true);
    _closeClicked = close.AddComponent<Button>().AddListener([this] { _provider.Close(); });
    SceneObject& cross = SceneObject::Create("X", &close.GetTransform());
    Place(cross, {0, 0}, {1, 1}, MIDDLE, {0, 0}, {0, 0});
    Label(cross, "X", 72, TextAlignment::MiddleCenter);
}

void AdPlaceholder::Close()
{
    // The listeners go before the buttons they are attached to. Calling this with nothing open is
    // harmless, which Open and the destructor rely on.
    _closeClicked.Reset();
    _videoClicked.Reset();
    if (SceneObject* root = _root.Get())
        Destroy(*root);
    _root.Reset();
}

void AdPlaceholder::Update(float remaining, float total)
{
    // One check covers the other references too, because Open fills them all together with the
    // root.
    if (!_root)
        return;
    // Rounded up, so 2.1 seconds left shows 3 and the last digit stays 1 until the time is really
    // over; only then does the reward text replace it, in a smaller size because it is much
    // longer.
    const int seconds = static_cast<int>(std::ceil(remaining));
    _countdown->SetText(seconds > 0 ? std::to_string(seconds) : "ÖDÜL KAZANILDI");
    _countdown->FontSize = seconds > 0 ? 220.0f : 72.0f;
    // With 3 of 12 seconds left the bar is at 0.75. A total of zero counts as fully watched and
    // avoids the division.
    const float watched = total > 0.0f ? std::clamp(1.0f - remaining / total, 0.0f, 1.0f) : 1.0f;
    _progress->FillAmount = watched;
    _progress->Color = watched >= 1.0f ? Color{0.3f, 0.85f, 0.4f, 1.0f} : Color::White();
    // A slow drift of colour, so the picture reads as something playing.
    const float phase = remaining * 1.3f;
    // The channels run about a third of a turn apart, so they never peak together; red moves
    // between 0.15 and 0.55. The phase comes from the time left, so the colours stand still
    // whenever the countdown does.
    _picture->Color = {0.35f + 0.2f * std::sin(phase), 0.38f + 0.2f * std::sin(phase + 2.1f),
        0.5f + 0.2f * std::sin(phase + 4.2f), 1.0f};
}

glm::vec2 AdPlaceholder::CloseButtonCenter() const
{
    return _close ? _close->ScreenRect().Center() : glm::vec2(0.0f);
}

}  // namespace platform
