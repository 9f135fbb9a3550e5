// Outside bytes through the text codec, the upper-casing and the length-prefixed strings.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"

namespace {

// Aborts rather than returning, so libFuzzer records the input as a crash whenever one of the
// checks below fails.
void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = ardelio::Cp1250ToUtf8(bytes);
    // Any bytes read as CP1250 must come out as valid UTF-8, invalid or not in the source.
    Require(ardelio::IsValidUtf8(utf8));
    const std::string cp1250 = ardelio::Utf8ToCp1250(bytes);
    const std::string iso = ardelio::Utf8ToIso88592(bytes);
    // Converting to a one-byte code page must never lengthen the text, even when the input is not
    // valid UTF-8.
    Require(cp1250.size() <= size && iso.size() <= size);

    const std::string upper = ardelio::UpperCasePolish(bytes);
    Require(upper.size() == size);
    // Upper-casing keeps the byte length and must not turn valid UTF-8 into invalid text or back.
    Require(ardelio::IsValidUtf8(upper) == ardelio::IsValidUtf8(bytes));

    ardelio::MemoryStream stream(bytes);
    std::string text;
    std::size_t strings = 0;
    // Each successful read takes at least its 4-byte prefix, so more than size / 4 strings means
    // ReadString succeeded without advancing the stream.
    while (ardelio::ReadString(stream, text))
        Require(++strings <= size / 4);
    return 0;
}
