/*
 * Reads level 0 of an OpenGL texture back as RGB bytes. A non-positive id, a name that is not a
 * texture, or an empty level gives an empty image. Texture 0 is left bound afterwards.
 */
#include "view3d/TexturePixels.h"

#include <GL/gl.h>

namespace ardelio {

RgbImage TexturePixels(int textureId) {
    RgbImage image;
    if (textureId <= 0 || !glIsTexture(static_cast<GLuint>(textureId))) return image;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w > 0 && h > 0) {
        image.width = w;
        image.height = h;
        // The buffer holds exactly three bytes a pixel with no row padding. This matches pack
        // alignment 1: for a texture 5 wide, default alignment would write 16 bytes a row instead
        // of 15.
        image.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        // Rows tightly packed, whatever the caller left in the pixel store.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
        glPopClientAttrib();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

}  // namespace ardelio
