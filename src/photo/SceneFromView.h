#pragma once
// The photo's scene taken from the 3D view: the objects as the view draws them (walls with their
// openings, the floor, tiles as laid, elements with their layers and textures), materials from what
// a layer says of itself, the view's camera, and the lights of a room: daylight through the windows,
// a lamp under the ceiling and the ceiling's own faint glow for ambient light.

#include <functional>
#include <memory>
#include <vector>

#include "photo/PhotoScene.h"
#include "view3d/MyOpenGL.h"
#include "view3d/Object3D.h"

namespace ardelio::photo {

struct PhotoLighting {
    float sunAzimuthDegrees = 135;  // from the x axis towards y
    float sunElevationDegrees = 30;
    float sun = 1;      // 0 switches the sun off
    float sky = 1;      // 0: a night
    float lamp = 1;     // the ceiling lamp; 0 switches it off
    float ambient = 1;  // the ceiling's glow
};

// A layer's texture pixels, rows from t = 0; false when the layer shows none.
using TexturePixels = std::function<bool(const TObject3DLayer& layer, RgbImage& image)>;

PhotoScene SceneFromObjects(const std::vector<std::unique_ptr<TObject3D>>& objects,
                            const TexturePixels& pixels, const PhotoLighting& lighting);
// The camera the view draws its frame with.
Camera CameraOfView(const TMyOpenGL& view);
// Objects, textures and camera of the view; its context is made current to read the textures.
PhotoScene SceneFromView(TMyOpenGL& view, const PhotoLighting& lighting);

}  // namespace ardelio::photo
