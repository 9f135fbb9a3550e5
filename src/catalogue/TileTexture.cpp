/*
 * Makes a tile's 3D texture variants. Init copies the tile's texture bitmap once, turns and
 * mirrors it as asked, lines the tile's sides up with the picture and makes the plain variant.
 * Variant then finds or creates one manager texture for each rotation, border width and border
 * colour, and ParametersOf maps a texture id back to its settings.
 */
#include "catalogue/TileTexture.h"

#include <cmath>
#include <utility>

#include "catalogue/Tile.h"
#include "view3d/TextureManager.h"

namespace ardelio {

namespace {

// A 256×256 picture with border 4 becomes 264×264, with the frame filled with colour.
Bitmap WithBorder(const Bitmap& picture, int border, Colour colour) {
    Bitmap framed(picture.Width() + 2 * border, picture.Height() + 2 * border, colour);
    framed.Draw(border, border, picture);
    return framed;
}

}  // namespace

// A square tile never follows the picture. Example: a 300×600 tile whose picture has aspect
// exactly 1.0 follows only when squareCountsAsPortrait is true.
bool SidesFollowPicture(int w, int h, float aspect, bool squareCountsAsPortrait) {
    return (h < w && aspect >= 1.0f) || (w < h && (squareCountsAsPortrait ? aspect <= 1.0f : aspect < 1.0f));
}

TTileTexture::TTileTexture() = default;
TTileTexture::~TTileTexture() = default;

bool TTileTexture::Init(TTile* tile, TTextureManager* manager, bool turn90, bool mirrorHorizontally,
                        bool mirrorVertically) {
    // A positive colour means the plain variant already exists, so Init runs only once.
    if (!tile || !manager || colour > 0) return false;
    Bitmap* bitmap = tile->TextureBitmap();
    if (!bitmap || bitmap->Width() <= 2 || bitmap->Height() <= 2) return false;
    tile_ = tile;
    manager_ = manager;
    bitmap_ = *bitmap;

    // After this block the tile's width and height equal the texture's span.
    if (turn90) std::swap(tile->width, tile->height);
    const int w = tile->width, h = tile->height;
    if (SidesFollowPicture(w, h, tile->Aspect(), false)) {
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    } else {
        width = static_cast<float>(h);
        height = static_cast<float>(w);
        std::swap(tile->width, tile->height);
    }

    name = tile->name;
    turned90_ = turn90;
    mirroredHorizontally_ = mirrorHorizontally;
    mirroredVertically_ = mirrorVertically;
    if (turn90) bitmap_ = Rotated90Clockwise(bitmap_);
    if (mirrorHorizontally) MirrorHorizontally(bitmap_);
    if (mirrorVertically) MirrorVertically(bitmap_);

    Variant(0, 0, colours::White);
    // True only when the plain variant got a texture id above 0.
    return colour > 0;
}

TTileTexture* TTileTexture::Variant(int rotation, int borderWidth, Colour borderColour) {
    // A hit only makes the stored id and span current; no texture is made.
    for (const TTmidParamsPair& pair : variants_) {
        const TTileTextureParameters& p = *pair.parameters;
        if (p.rotation == rotation && p.borderWidth == borderWidth && p.borderColour == borderColour) {
            colour = pair.textureId;
            width = static_cast<float>(p.width);
            height = static_cast<float>(p.height);
            return this;
        }
    }
    if (bitmap_.IsEmpty() || !tile_) return this;

    Bitmap copy = bitmap_;
    const int w = tile_->width, h = tile_->height;
    // Example: a 600×300 tile whose picture has aspect 2.0 follows, so rotation 0 spans 600×300
    // and rotation 90 spans 300×600.
    const bool follows = SidesFollowPicture(w, h, tile_->Aspect(), true);
    switch (rotation) {
        case 0:
        case 180:
            if (rotation == 180) copy = Rotated180(copy);
            width = static_cast<float>(follows ? w : h);
            height = static_cast<float>(follows ? h : w);
            break;
        case 90:
        case 270:
            copy = rotation == 90 ? Rotated90Clockwise(copy) : Rotated90CounterClockwise(copy);
            width = static_cast<float>(follows ? h : w);
            height = static_cast<float>(follows ? w : h);
            break;
        default:
            break;  // nothing turns; the previous span stays
    }
    // The frame goes on after the turn, so it is as wide on every side whatever the rotation.
    if (borderWidth > 0) copy = WithBorder(copy, borderWidth, borderColour);

    const int id = manager_->CreateTexture(copy);
    auto parameters = std::make_unique<TTileTextureParameters>();
    parameters->rotation = rotation;
    parameters->borderWidth = borderWidth;
    parameters->borderColour = borderColour;
    parameters->width = static_cast<int>(std::lround(width));
    parameters->height = static_cast<int>(std::lround(height));
    variants_.push_back({id, std::move(parameters)});
    colour = id;
    return this;
}

// An id that no variant holds, such as 0 or -1, gives null.
const TTileTextureParameters* TTileTexture::ParametersOf(int textureId) const {
    for (const TTmidParamsPair& pair : variants_)
        if (pair.textureId == textureId) return pair.parameters.get();
    return nullptr;
}

}  // namespace ardelio
