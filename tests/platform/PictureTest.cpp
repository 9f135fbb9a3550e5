/*
 * Tests reading and writing pictures: a JPEG encoder and decoder with size sniffing, a BMP encoder
 * and decoder, and a JPEG image object that keeps the file's bytes. It also covers file helpers
 * that choose the decoder from the content. Smooth builds a gradient whose gentle changes survive
 * JPEG loss, and MaxDifference measures that loss as the largest single-channel difference.
 * PlainJpeg writes files straight through libjpeg in colour spaces the encoder does not produce.
 * Broken inputs run as tables of cases, each of which must fail, report an error and leave the
 * output bitmap empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "GlobalClasses/ByteStream.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"

namespace ardelio {
namespace {

// Red climbs across the columns and green down the rows, with blue fixed at 128. x * 255 / w never
// reaches 255: at w = 37 the last column gets 36 * 255 / 37 = 248.
Bitmap Smooth(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RgbColour(x * 255 / w, y * 255 / h, 128));
    return b;
}

// Only a's size is walked, so b must be at least as large. The result is 0 for identical pictures.
int MaxDifference(const Bitmap& a, const Bitmap& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Colour p = a.Pixel(x, y), q = b.Pixel(x, y);
            worst = std::max({worst, std::abs(RedOf(p) - RedOf(q)), std::abs(GreenOf(p) - GreenOf(q)),
                              std::abs(BlueOf(p) - BlueOf(q))});
        }
    return worst;
}

// A JPEG written straight through libjpeg in another colour space; every pixel the same.
std::vector<std::uint8_t> PlainJpeg(int w, int h, J_COLOR_SPACE space, int components,
                                    const std::vector<JSAMPLE>& pixel) {
    // Zero-initialised structs; the standard error manager is attached before
    // jpeg_create_compress, as libjpeg requires.
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer with malloc and updates size as it writes, so it is copied out
    // and released with std::free below.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    // Quality 100 keeps a single flat colour close to exact, which allows the tight tolerances in
    // the tests.
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One row holds the pixel's components repeated w times, and that same row is written for
    // every scanline, so the whole picture is one colour.
    std::vector<JSAMPLE> row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), pixel.begin(), pixel.end());
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied before the buffer is freed and the compressor destroyed.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return bytes;
}

TEST(Jpeg, RoundTripKeepsThePicture) {
    const Bitmap src = Smooth(37, 21);
    const auto bytes = EncodeJpeg(src, 95);
    ASSERT_FALSE(bytes.empty());
    // SniffPicture identifies the kind from the bytes alone.
    EXPECT_EQ(SniffPicture(bytes), PictureKind::Jpeg);
    int w = 0, h = 0;
    // ReadJpegSize gets the dimensions without decoding the picture.
    ASSERT_TRUE(ReadJpegSize(bytes, w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
    Bitmap out;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(bytes, out, &error)) << error;
    ASSERT_EQ(out.Width(), 37);
    ASSERT_EQ(out.Height(), 21);
    // At quality 95 each channel may drift by at most 8.
    EXPECT_LE(MaxDifference(src, out), 8);
    // Lower quality makes a smaller file.
    EXPECT_LT(EncodeJpeg(src, 10).size(), bytes.size());
    // An empty bitmap encodes to no bytes at all.
    EXPECT_TRUE(EncodeJpeg(Bitmap(), 90).empty());
}

TEST(Jpeg, GreyAndCmykPicturesDecodeToColour) {
    Bitmap out;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(PlainJpeg(16, 8, JCS_GRAYSCALE, 1, {200}), out, &error)) << error;
    // Greyscale decodes with equal red, green and blue.
    EXPECT_LE(MaxDifference(out, Bitmap(16, 8, RgbColour(200, 200, 200))), 1);
    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted: 255 is no ink.
    ASSERT_TRUE(DecodeJpeg(PlainJpeg(8, 8, JCS_CMYK, 4, {255, 255, 255, 255}), out, &error)) << error;
    EXPECT_LE(MaxDifference(out, Bitmap(8, 8, colours::White)), 2);
    // With inverted storage, a first component of 0 is full cyan ink and the other three are no
    // ink, so red drops to zero while green and blue stay full.
    ASSERT_TRUE(DecodeJpeg(PlainJpeg(8, 8, JCS_CMYK, 4, {0, 255, 255, 255}), out, &error)) << error;
    EXPECT_LE(MaxDifference(out, Bitmap(8, 8, colours::Aqua)), 2);  // full cyan
}

TEST(Jpeg, BrokenPicturesFail) {
    const auto good = EncodeJpeg(Smooth(64, 64), 90);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"start marker only", {0xFF, 0xD8, 0xFF}},
        {"header without data", std::vector<std::uint8_t>(good.begin(), good.begin() + 200)},
        {"cut in the middle", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
    };
    auto scrambled = good;
    // Every seventh byte from offset 180 to the end is XORed with 0x5A; the first 180 bytes stay
    // as encoded.
    for (std::size_t i = 180; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5A;
    cases.push_back({"scrambled data", scrambled});
    for (const auto& c : cases) {
        // Each output starts as 3×3, so the test proves that a failed decode clears it rather than
        // leaving it untouched.
        Bitmap out(3, 3);
        std::string error;
        const bool ok = DecodeJpeg(c.bytes, out, &error);
        if (c.name == "scrambled data" && ok) continue;  // damaged entropy data may still decode
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(out.IsEmpty()) << c.name;
    }
    // A header claiming a huge picture is refused before memory is taken.
    Bitmap out;
    std::string error;
    // The limit of 64 * 63 = 4032 sits just under the 64 × 64 = 4096 pixels of good, so this
    // otherwise valid picture is refused with exactly that message.
    EXPECT_FALSE(DecodeJpeg(good, out, &error, 64 * 63));
    EXPECT_EQ(error, "picture size out of range");
}

TEST(JpegImage, KeepsTheBytesAsRead) {
    const auto bytes = EncodeJpeg(Smooth(20, 10), 70);
    // The picture follows other data in the stream; it is read from the stream's position.
    MemoryStream stream;
    WriteString(stream, "prefix");
    stream.WriteAll(bytes.data(), bytes.size());
    // Position 4 + 6 = 10 is where the JPEG bytes begin after the string written by WriteString.
    stream.Seek(4 + 6);
    JpegImage image;
    ASSERT_TRUE(image.LoadFromStream(stream));
    EXPECT_EQ(image.Width(), 20);
    EXPECT_EQ(image.Height(), 10);
    MemoryStream written;
    ASSERT_TRUE(image.SaveToStream(written));
    // Saving writes back the bytes exactly as they were read, not a fresh encoding.
    EXPECT_EQ(written.Data(), bytes);
    Bitmap out;
    ASSERT_TRUE(image.ToBitmap(out));
    EXPECT_EQ(out.Width(), 20);

    // Assign encodes with the image's quality.
    JpegImage fresh;
    fresh.quality = 100;
    ASSERT_TRUE(fresh.Assign(Smooth(20, 10)));
    // The result matches a direct encode at 100, which shows that Assign takes the quality from
    // the image's own field.
    EXPECT_EQ(fresh.Data(), EncodeJpeg(Smooth(20, 10), 100));

    MemoryStream junk(std::string_view("not a jpeg"));
    EXPECT_FALSE(image.LoadFromStream(junk));
    // A failed load leaves the image empty, even though it held a picture before.
    EXPECT_TRUE(image.IsEmpty());
    // An empty image writes no file and says so.
    const auto path =
        std::filesystem::temp_directory_path() / ("ardelio_empty_" + std::to_string(::getpid()) + ".jpg");
    EXPECT_FALSE(image.SaveToFile(path.string()));
    // No file is created, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Jpeg, FilesAreWrittenAndRead) {
    const auto dir = std::filesystem::temp_directory_path() / ("ardelio_jpeg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "pic.jpg").string();
    ASSERT_TRUE(WriteJpegFile(path, Smooth(30, 30), 90));
    Bitmap out;
    ASSERT_TRUE(ReadJpegFile(path, out));
    EXPECT_LE(MaxDifference(out, Smooth(30, 30)), 8);
    // ReadPictureFile picks the JPEG decoder from the file's content.
    ASSERT_TRUE(ReadPictureFile(path, out));
    std::string error;
    EXPECT_FALSE(ReadPictureFile((dir / "missing.jpg").string(), out, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

// BMP header fields at their offsets.
void Set32(std::vector<std::uint8_t>& v, std::size_t at, std::int32_t x) {
    // The value's bytes are copied in host order to offset at; v must already hold at least at + 4
    // bytes.
    std::memcpy(&v[at], &x, 4);
}
void Set16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x) {
    std::memcpy(&v[at], &x, 2);
}

TEST(Bmp, TwentyFourBitRoundTripBothRowOrders) {
    // 7 pixels × 3 bytes = 21, padded to 24 per row, so the file is the 54-byte header plus 24 × 5
    // = 174 bytes.
    const Bitmap src = Smooth(7, 5);  // 21 bytes a row: padding in use
    auto bytes = EncodeBmp(src);
    EXPECT_EQ(bytes.size(), 54u + 24 * 5);
    Bitmap out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(bytes, out, &error)) << error;
    EXPECT_EQ(out, src);
    // Top-down: negative height with the rows in reading order.
    std::vector<std::uint8_t> topDown(bytes.begin(), bytes.begin() + 54);
    // The file stores its rows bottom-up, so copying them last to first gives reading order.
    for (int y = 4; y >= 0; --y)
        topDown.insert(topDown.end(), bytes.begin() + 54 + y * 24, bytes.begin() + 54 + (y + 1) * 24);
    // Offset 22 is the height; a value of -5 marks the rows as top-down.
    Set32(topDown, 22, -5);
    // DecodePicture must recognise the bytes as BMP on its own.
    ASSERT_TRUE(DecodePicture(topDown, out, &error)) << error;
    EXPECT_EQ(out, src);
}

TEST(Bmp, EightBitPalette) {
    // 3×2 picture, 3 palette entries, rows of 4 bytes, bottom-up.
    std::vector<std::uint8_t> b(54 + 12 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    // Standard BMP header offsets: 2 file size, 10 pixel data offset, 14 info header size, 18
    // width, 22 height, 26 planes, 28 bits per pixel, 46 colours used.
    Set32(b, 2, static_cast<std::int32_t>(b.size()));
    Set32(b, 10, 54 + 12);
    Set32(b, 14, 40);
    Set32(b, 18, 3);
    Set32(b, 22, 2);
    Set16(b, 26, 1);
    Set16(b, 28, 8);
    Set32(b, 46, 3);
    const std::uint8_t palette[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // red, green, blue (BGRX)
    std::memcpy(&b[54], palette, 12);
    // The first stored row is y = 1 and shows red, green, blue. The second is y = 0 with indices
    // 2, 2, 200, and index 200 decodes as black.
    const std::uint8_t rows[8] = {0, 1, 2, 0, 2, 2, 200, 0};  // bottom row first; 200 lies past the palette
    std::memcpy(&b[66], rows, 8);
    Bitmap out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(b, out, &error)) << error;
    ASSERT_EQ(out.Width(), 3);
    EXPECT_EQ(out.Pixel(0, 1), colours::Red);
    EXPECT_EQ(out.Pixel(1, 1), colours::Lime);
    EXPECT_EQ(out.Pixel(2, 1), colours::Blue);
    EXPECT_EQ(out.Pixel(0, 0), colours::Blue);
    EXPECT_EQ(out.Pixel(2, 0), colours::Black);
}

TEST(Bmp, BrokenFilesFail) {
    const auto good = EncodeBmp(Smooth(4, 4));
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // One byte short of the pixel data.
    cases.push_back({"truncated pixels", {good.begin(), good.end() - 1}});
    cases.push_back({"truncated header", {good.begin(), good.begin() + 30}});
    auto zeroWidth = good;
    Set32(zeroWidth, 18, 0);
    cases.push_back({"zero width", zeroWidth});
    auto hugeHeight = good;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int. Negating
    // this value overflows, so the decoder must reject it.
    Set32(hugeHeight, 22, -2147483647 - 1);
    cases.push_back({"most negative height", hugeHeight});
    auto huge = good;
    // 2^30 × 2^30 pixels, far beyond anything that can be allocated.
    Set32(huge, 18, 1 << 30);
    Set32(huge, 22, 1 << 30);
    cases.push_back({"huge", huge});
    auto rle = good;
    // Offset 30 is the compression field; 1 means RLE8.
    Set32(rle, 30, 1);
    cases.push_back({"compressed", rle});
    auto oneBit = good;
    // 1 bit per pixel is among the depths refused.
    Set16(oneBit, 28, 1);
    cases.push_back({"1 bit", oneBit});
    auto offset = good;
    Set32(offset, 10, 100000);
    cases.push_back({"data offset past the end", offset});
    auto header = good;
    Set32(header, 14, 100000);
    cases.push_back({"header size past the end", header});
    for (const auto& c : cases) {
        // Starts 2×2 so that a failure is seen to clear it.
        Bitmap out(2, 2);
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.bytes, out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(out.IsEmpty()) << c.name;
    }
}

TEST(Pictures, SeedCorpusDecodes) {
    // The fuzzer's seed pictures are real files of every supported kind.
    const std::filesystem::path dir = std::filesystem::path(ARDELIO_SOURCE_DIR) / "fuzz/platform/corpus";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Bitmap out;
        std::string error;
        EXPECT_TRUE(ReadPictureFile(entry.path().string(), out, &error)) << entry.path() << ": " << error;
        EXPECT_FALSE(out.IsEmpty()) << entry.path();
        ++count;
    }
    // An empty folder would let the loop pass without checking anything; requiring at least six
    // files makes that case fail.
    EXPECT_GE(count, 6);
}

}  // namespace
}  // namespace ardelio
