/*
 * Decodes pictures that the platform's own readers do not recognise through Qt's image reader,
 * refuses ones over the pixel limit, and flattens any transparency onto white into a Bitmap.
 */
#include "platform/ForeignPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "platform/Picture.h"

namespace ardelio {

bool DecodeAnyPicture(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error,
                      std::size_t maxPixels) {
    out = Bitmap();
    // Kinds that SniffPicture recognises go to DecodePicture with the same limit; Qt handles only
    // the rest.
    if (SniffPicture(bytes) != PictureKind::Unknown) return DecodePicture(bytes, out, error, maxPixels);
    // fromRawData does not copy, so the buffer reads straight from bytes, which outlive the reader
    // here.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is checked before any pixel memory is taken.
    const QSize size = reader.size();
    // reader.size() is invalid when the format cannot tell its size up front; the check after
    // reading covers that case.
    if (size.isValid() &&
        static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) > maxPixels) {
        if (error) *error = "the picture is too large";
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        if (error) *error = "not a picture that can be read";
        return false;
    }
    if (static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) > maxPixels) {
        if (error) *error = "the picture is too large";
        return false;
    }
    // Transparent parts are shown over white, as the catalogue's pictures are.
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < rgba.height(); ++y) {
            const std::uint8_t* src = rgba.constScanLine(y);
            std::uint8_t* dst = opaque.scanLine(y);
            for (int x = 0; x < rgba.width(); ++x, src += 4, dst += 3) {
                // Blends over white with rounding: alpha 128 over a black channel gives (0 +
                // 255*127 + 127) / 255 = 127, alpha 255 keeps the channel as it is, and alpha 0
                // gives 255.
                const int a = src[3];
                for (int c = 0; c < 3; ++c)
                    dst[c] = static_cast<std::uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
    }
    // Each RGB888 row holds red, green and blue bytes, which are copied pixel by pixel into the
    // bitmap.
    out = Bitmap(opaque.width(), opaque.height());
    for (int y = 0; y < opaque.height(); ++y) {
        const std::uint8_t* src = opaque.constScanLine(y);
        for (int x = 0; x < opaque.width(); ++x, src += 3)
            out.SetPixel(x, y, RgbColour(src[0], src[1], src[2]));
    }
    return true;
}

}  // namespace ardelio
