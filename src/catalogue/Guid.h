#pragma once
// Identity of a catalogue (and of the elements it made): a random 128-bit value in the Windows
// GUID layout, so its second field can name a data folder.

#include <cstdint>
#include <string>

namespace ardelio {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // A fresh random (version 4) identity.
    static Guid Create();
    bool IsNull() const;
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::string ToString() const;
    friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace ardelio
