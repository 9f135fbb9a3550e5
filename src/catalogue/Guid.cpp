/*
 * Makes and prints catalogue identities. Create fills the four fields from two 64-bit draws of a
 * per-thread Mersenne Twister seeded once from std::random_device. IsNull compares with a default
 * Guid, and ToString prints the fields as uppercase hex inside braces.
 */
#include "catalogue/Guid.h"

#include <cstdio>
#include <random>

namespace ardelio {

Guid Guid::Create() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    const std::uint64_t high = engine();
    const std::uint64_t low = engine();
    Guid guid;
    guid.data1 = static_cast<std::uint32_t>(high >> 32);
    guid.data2 = static_cast<std::uint16_t>(high >> 16);
    // Keeps the low 12 bits of the first draw and sets the version nibble to 4, so data3 always
    // prints as 4xxx.
    guid.data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    // Forces the top two bits of data4[0] to 10, the GUID variant; for example 0xFF becomes 0xBF.
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    return guid;
}

bool Guid::IsNull() const {
    return *this == Guid{};
}

std::string Guid::ToString() const {
    // The text takes 38 characters (two braces, 32 hex digits, four hyphens) plus the terminator,
    // so 40 is enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                  data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

}  // namespace ardelio
