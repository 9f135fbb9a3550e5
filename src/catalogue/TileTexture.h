#pragma once
// A tile's textures for the 3D view: one texture of the texture manager per combination of
// rotation, border width and border colour, all made from the tile's texture bitmap, which is
// turned and mirrored once as the tile layer asks.

#include <memory>
#include <vector>

#include "catalogue/Element.h"
#include "platform/Bitmap.h"

namespace ardelio {

class TTile;
class TTextureManager;

struct TTileTextureParameters {
    int rotation = 0;     // degrees: 0, 90, 180 or 270
    int borderWidth = 0;  // pixels
    Colour borderColour = colours::White;
    // The tile size in millimetres the texture spans, after the rotation.
    int width = 0;
    int height = 0;
};

struct TTmidParamsPair {
    int textureId = 0;
    std::unique_ptr<TTileTextureParameters> parameters;
};

// name: the tile's name; width, height: the millimetres one repetition covers; colour: the
// current texture id (-1 or 0 when none).
class TTileTexture : public TTeksturaElementu {
public:
    TTileTexture();
    ~TTileTexture() override;

    // Takes a copy of the tile's texture bitmap (turned and mirrored as asked) and makes the plain
    // variant.
    // May exchange the tile's width and height so that they follow the picture's orientation.
    // False without tile or manager, when already initialised, or without a usable bitmap.
    // Needs a current OpenGL context.
    bool Init(TTile* tile, TTextureManager* manager, bool turn90, bool mirrorHorizontally,
              bool mirrorVertically);
    // Makes the variant current, creating its texture when it is new.
    TTileTexture* Variant(int rotation, int borderWidth, Colour borderColour);
    // Parameters of the current texture id, or of the one given; null when unknown.
    const TTileTextureParameters* CurrentParameters() const { return ParametersOf(colour); }
    const TTileTextureParameters* ParametersOf(int textureId) const;

    int TextureId() const { return colour; }
    const std::vector<TTmidParamsPair>& Variants() const { return variants_; }
    bool TurnedBy90() const { return turned90_; }
    bool MirroredHorizontally() const { return mirroredHorizontally_; }
    bool MirroredVertically() const { return mirroredVertically_; }
    TTile* Tile() const { return tile_; }
    // The picture the variants are made from (turned and mirrored as Init was asked).
    const Bitmap& SourceBitmap() const { return bitmap_; }

private:
    std::vector<TTmidParamsPair> variants_;
    // A copy of the tile's texture bitmap: the tile makes that one anew whenever it is asked for.
    Bitmap bitmap_;
    TTile* tile_ = nullptr;
    TTextureManager* manager_ = nullptr;
    bool turned90_ = false;
    bool mirroredHorizontally_ = false;
    bool mirroredVertically_ = false;
};

// The tile's sides follow the picture: the longer side of the tile along the longer side of
// the picture.
bool SidesFollowPicture(int w, int h, float aspect, bool squareCountsAsPortrait);

}  // namespace ardelio
