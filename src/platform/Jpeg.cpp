// JPEG through libjpeg's classic interface. libjpeg reports fatal errors through error_exit,
// which must not return: ours long-jumps back to the one function that set up the jump, and
// only libjpeg's own C frames lie in between, so no C++ object is skipped.

#include "platform/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace ardelio {

namespace {

// Caps libjpeg's working memory at 512 MiB for each decoder.
constexpr long kMaxDecoderMemory = 512L << 20;

// pub must stay the first member: libjpeg hands back only a pointer to it, and the handlers cast
// that pointer to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// Formats libjpeg's message into err->message before jumping, so the text is still there when the
// setjmp in DecodeInto, HeaderInto or EncodeInto returns.
void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are kept quiet; data that ends early makes the picture a failure.
void EmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Negative levels are warnings. JWRN_JPEG_EOF is the one libjpeg raises when the data runs out
    // before it pads with a fake end marker, so it is recorded rather than ignored.
    if (level < 0) {
        if (err->pub.msg_code == JWRN_JPEG_EOF) err->truncated = true;
        ++err->pub.num_warnings;
    }
}

// Prints nothing to stderr for any message.
void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
    // jpeg_std_error fills in every default first, so the handlers can only be replaced after it.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.message[0] = '\0';
    err.truncated = false;
}

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

// CMYK (or YCCK turned into CMYK by libjpeg) to BGR. Adobe writes the inks inverted.
void CmykRowToBgr(const JSAMPLE* src, std::uint8_t* dst, int width, bool inverted) {
    // Each pixel takes 4 input bytes and gives 3 output bytes in blue, green, red order. Without
    // the Adobe marker the inks are flipped first: raw k 255 becomes 0 and gives black, and
    // all-zero CMYK gives white (255 * 255 / 255).
    for (int x = 0; x < width; ++x) {
        int c = src[x * 4], m = src[x * 4 + 1], y = src[x * 4 + 2], k = src[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[x * 3] = static_cast<std::uint8_t>(y * k / 255);
        dst[x * 3 + 1] = static_cast<std::uint8_t>(m * k / 255);
        dst[x * 3 + 2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

// Kept in the caller's frame, because locals changed between setjmp and longjmp inside DecodeInto
// would be indeterminate after the jump. failure points either to a literal or to the
// ErrorManager's message.
struct DecodeState {
    Bitmap* out;
    std::vector<JSAMPLE> cmykRow;
    std::size_t maxPixels;
    const char* failure = nullptr;
};

// Everything libjpeg may long-jump out of happens in here; state lives outside.
bool DecodeInto(jpeg_decompress_struct& cinfo, ErrorManager& err, std::span<const std::uint8_t> bytes,
                DecodeState& state) {
    // Returns 0 during setup and nonzero when ErrorExit jumps back, and then libjpeg's message
    // becomes the failure.
    if (setjmp(err.jump)) {
        state.failure = err.message;
        return false;
    }
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        state.failure = "no picture in the data";
        return false;
    }
    // The product is taken in size_t, so 70000 by 70000 gives 4900000000 instead of wrapping, and
    // it is refused before the bitmap is sized.
    const std::size_t pixels = static_cast<std::size_t>(cinfo.image_width) * cinfo.image_height;
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || pixels > state.maxPixels) {
        state.failure = "picture size out of range";
        return false;
    }
    bool cmyk = false;
    // libjpeg-turbo turns grey, YCbCr and RGB into BGR bytes written straight into the bitmap
    // rows; CMYK and YCCK come out as CMYK and are converted row by row.
    switch (cinfo.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo.out_color_space = JCS_EXT_BGR;
            break;
        default:
            state.failure = "unsupported colour space";
            return false;
    }
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
    state.out->SetSize(width, height);
    // A CMYK row needs 4 bytes a pixel, more than a bitmap row holds, so it passes through this
    // buffer.
    if (cmyk) state.cmykRow.resize(static_cast<std::size_t>(width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = cmyk ? state.cmykRow.data() : state.out->ScanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            state.failure = "picture data ends early";
            return false;
        }
        // saw_Adobe_marker tells whether the inks are stored inverted.
        if (cmyk) CmykRowToBgr(state.cmykRow.data(), state.out->ScanLine(y), width, cinfo.saw_Adobe_marker);
        // The truncation warning arrives while rows are read, so it is checked after each row and
        // the padded rest is never decoded.
        if (err.truncated) {
            state.failure = "picture data ends early";
            return false;
        }
    }
    // jpeg_finish_decompress reads on to the end marker and can still find that the data ends
    // early.
    jpeg_finish_decompress(&cinfo);
    if (err.truncated) {
        state.failure = "picture data ends early";
        return false;
    }
    return true;
}

// Reads only the header, for its size; any libjpeg error jumps back and gives false.
bool HeaderInto(jpeg_decompress_struct& cinfo, ErrorManager& err, std::span<const std::uint8_t> bytes) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    return jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
}

// jpeg_mem_dest allocates buffer with malloc and grows it as needed; the caller frees it.
struct EncodeState {
    const Bitmap* bitmap;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeInto(jpeg_compress_struct& cinfo, ErrorManager& err, EncodeState& state, int quality) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_dest(&cinfo, &state.buffer, &state.size);
    cinfo.image_width = static_cast<JDIMENSION>(state.bitmap->Width());
    cinfo.image_height = static_cast<JDIMENSION>(state.bitmap->Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // jpeg_set_defaults reads in_color_space, so it must come after that field is set.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation tables within baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        auto* row = const_cast<JSAMPLE*>(state.bitmap->ScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

bool ReadJpegSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    width = height = 0;
    if (bytes.empty()) return false;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    jpeg_create_decompress(&cinfo);
    const bool ok = HeaderInto(cinfo, err, bytes);
    if (ok) {
        width = static_cast<int>(cinfo.image_width);
        height = static_cast<int>(cinfo.image_height);
    }
    // Destroyed whether or not the header was read, which also frees whatever libjpeg allocated
    // before a jump.
    jpeg_destroy_decompress(&cinfo);
    // A header that gives zero width or height counts as unreadable.
    return ok && width > 0 && height > 0;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error, std::size_t maxPixels) {
    out = Bitmap();
    if (bytes.empty()) {
        SetError(error, "no picture data");
        return false;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    jpeg_create_decompress(&cinfo);
    // Progressive pictures keep all their coefficients in memory; a damaged header must not be
    // able to ask for more than this (libjpeg then fails instead of allocating).
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    DecodeState state{&out, {}, maxPixels};
    const bool ok = DecodeInto(cinfo, err, bytes, state);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        // A failure after SetSize would leave a partly decoded bitmap, so it is cleared here.
        out = Bitmap();
        SetError(error, state.failure ? state.failure : "cannot read the picture");
    }
    return ok;
}

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality) {
    if (bitmap.IsEmpty()) return {};
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    jpeg_create_compress(&cinfo);
    EncodeState state{&bitmap};
    // Quality outside 1..100 is clamped: 0 becomes 1 and 150 becomes 100.
    const bool ok = EncodeInto(cinfo, err, state, std::clamp(quality, 1, 100));
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes;
    // A buffer left by a failed encode is thrown away but still freed.
    if (ok && state.buffer) bytes.assign(state.buffer, state.buffer + state.size);
    std::free(state.buffer);
    return bytes;
}

bool ReadJpegFile(const std::string& path, Bitmap& out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        out = Bitmap();
        SetError(error, "cannot read the file");
        return false;
    }
    return DecodeJpeg(bytes, out, error);
}

bool WriteJpegFile(const std::string& path, const Bitmap& bitmap, int quality) {
    const auto bytes = EncodeJpeg(bitmap, quality);
    return !bytes.empty() && WriteFileAtomically(path, bytes.data(), bytes.size());
}

bool JpegImage::LoadFromStream(ByteStream& stream) {
    // Remaining() sizes the buffer; Read may deliver fewer bytes, and the vector shrinks to what
    // came.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Remaining()));
    if (!bytes.empty()) bytes.resize(stream.Read(bytes.data(), bytes.size()));
    return LoadFromBytes(std::move(bytes));
}

bool JpegImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    // Cleared first so that a failure leaves the image empty; only the header is checked here, and
    // the pixels are decoded later by ToBitmap.
    Clear();
    int w = 0, h = 0;
    if (!ReadJpegSize(bytes, w, h)) return false;
    data_ = std::move(bytes);
    width_ = w;
    height_ = h;
    return true;
}

bool JpegImage::LoadFromFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        Clear();
        return false;
    }
    return LoadFromBytes(std::move(bytes));
}

bool JpegImage::SaveToStream(ByteStream& stream) const {
    // An empty image writes nothing and still counts as success, unlike SaveToFile.
    return data_.empty() || stream.WriteAll(data_.data(), data_.size());
}

bool JpegImage::SaveToFile(const std::string& path) const {
    // An image that holds nothing would leave an empty file that no viewer opens.
    if (data_.empty()) return false;
    return WriteFileAtomically(path, data_.data(), data_.size());
}

bool JpegImage::Assign(const Bitmap& bitmap) {
    Clear();
    // Uses the public quality field, which EncodeJpeg clamps; width and height come from the
    // bitmap, not from a header read back.
    auto bytes = EncodeJpeg(bitmap, quality);
    if (bytes.empty()) return false;
    data_ = std::move(bytes);
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    return true;
}

bool JpegImage::ToBitmap(Bitmap& out, std::string* error) const {
    // Decodes afresh on each call, with the default pixel limit.
    return DecodeJpeg(data_, out, error);
}

void JpegImage::Clear() {
    data_.clear();
    width_ = height_ = 0;
}

}  // namespace ardelio
