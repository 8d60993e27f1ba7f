#pragma once

#include "platform/scene/value_types.h"
#include "platform/ui/graphic.h"

namespace platform {

struct AtlasSprite;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite of the UI atlas (or plain colour when it has none) stretched over its rectangle.
//
// Sliced: the sprite's border (nine-slice) keeps its size in canvas units (one atlas pixel per unit) while the
// middle stretches; borders larger than the rectangle shrink in proportion. Filled: only FillAmount (0..1) of the
// rectangle is drawn, cut from the sprite without distortion. FillOrigin: Horizontal 0 = left, 1 = right;
// Vertical 0 = bottom, 1 = top; Radial360 0 = bottom, 1 = right, 2 = top, 3 = left, swept about the centre
// clockwise unless FillClockwise is off.
class Image final : public Graphic {
public:
    platform::Sprite Sprite;
    ImageType Mode = ImageType::Simple;
    platform::FillMethod FillMethod = platform::FillMethod::Radial360;
    int FillOrigin = 0;
    float FillAmount = 1.0f;
    bool FillClockwise = true;

    static void Reflect(TypeBuilder<Image>& t);

    void SetSprite(platform::Sprite sprite) { Sprite = std::move(sprite); }
    float GetFillAmount() const { return FillAmount; }
    void SetFillAmount(float amount) { FillAmount = amount; }

    void Populate(UiMesh& mesh, const UiGeometry& geometry, float groupAlpha) const override;

private:
    const AtlasSprite& ResolveSprite() const;
};

}  // namespace platform
