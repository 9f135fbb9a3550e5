#include "GlobalClasses/Encoding.h"

#include <iconv.h>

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
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        std::lock_guard lock(mutex_);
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
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace the offending unit and go on after it.
            out.append(replacement);
            const std::size_t step = SkipLength(src, srcLeft, skip);
            src += step;
            srcLeft -= step;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    // skip == 0: the input is UTF-8, skip one whole (or malformed) sequence; else skip bytes.
    static std::size_t SkipLength(const char* src, std::size_t left, std::size_t skip) {
        if (skip != 0) return std::min(skip, left);
        const auto lead = static_cast<unsigned char>(src[0]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, left);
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
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace ardelio
