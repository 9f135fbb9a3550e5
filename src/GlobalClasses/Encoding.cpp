/*
 * Converts text between UTF-8 and single-byte code pages through iconv, and decodes, validates and
 * encodes UTF-8 by hand. Each public converter returns pure ASCII as it is, without touching
 * iconv. Otherwise it opens, on first use, one shared Converter for its direction. Run feeds the
 * input through a fixed buffer, puts a replacement in place of each unit iconv rejects, and uses
 * SkipLength to decide how far to step past it.
 */
#include "GlobalClasses/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace ardelio {

namespace {

// One converter per direction, opened once; iconv descriptors are not thread-safe, so each
// conversion holds the lock for its duration.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the input; each unconvertible or malformed input unit is skipped and replaced.
    std::string Run(std::string_view in, std::size_t skip, std::string_view replacement) {
        std::string out;
        // When iconv_open failed, the input comes back unconverted rather than empty.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        std::lock_guard lock(mutex_);
        // Puts the descriptor back in its initial state before this input, since every call shares
        // it.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() + in.size() / 2);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<std::size_t>(-1)) break;
            // E2BIG only means the buffer filled. Its contents were appended above, so the loop
            // goes on with the rest of the input.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending unit and go on after it.
            out.append(replacement);
            const std::size_t step = SkipLength(src, srcLeft, skip);
            src += step;
            srcLeft -= step;
            // Clears any partial state iconv held for the rejected unit before it converts what
            // follows.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // Flushes into the buffer any closing shift sequence the target encoding needs.
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    // skip == 0: the input is UTF-8, skip one whole (or malformed) sequence; else skip bytes.
    static std::size_t SkipLength(const char* src, std::size_t left, std::size_t skip) {
        if (skip != 0) return std::min(skip, left);
        const auto lead = static_cast<unsigned char>(src[0]);
        // The lead byte sets the expected length. A stray continuation byte (0x80 to 0xBF) counts
        // as a single byte.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, left);
        // Stops at the first byte that is not a continuation, so a truncated sequence does not
        // swallow the next character: for C3 41 it returns 1, and the 41 is then converted
        // normally.
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) return i;
        return length;
    }

    iconv_t cd_;
    std::mutex mutex_;
};

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string Cp1250ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    static Converter converter("UTF-8", "CP1250");
    return converter.Run(bytes, 1, "\xEF\xBF\xBD");
}

std::string Utf8ToCp1250(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    static Converter converter("CP1250", "UTF-8");
    return converter.Run(text, 0, "?");
}

std::string Utf8ToIso88592(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    static Converter converter("ISO-8859-2", "UTF-8");
    return converter.Run(text, 0, "?");
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = DecodeUtf8(text, i).second;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t c;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, 0};
    }
    // Rejects a sequence that would run past the end of the text.
    if (length > text.size() - i) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes to
    // 0, which is below the minimum 0x80, so it gives length 0. C3 A9 gives 0xE9 with length 2.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace ardelio
