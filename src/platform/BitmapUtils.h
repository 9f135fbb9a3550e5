#pragma once
// Picture operations of the plan's element pictures: turning by any angle, channel thresholds,
// recolouring the near-white fringe, and the region of a picture's opaque pixels.

#include "platform/Bitmap.h"
#include "platform/Region.h"

namespace ardelio {

// Turns source by angle degrees into destination, sized to the turned picture's bounding box;
// pixels that come from outside the source are white. False (destination then empty) when
// memory for the destination cannot be had; destination is always a valid bitmap.
bool RotateBitmap(const Bitmap& source, Bitmap& destination, int angle);

// Channel 0 blue, 1 green, 2 red: that byte becomes 255 when low < value < high, else 0.
// Other channels are ignored.
void ThresholdChannel(Bitmap& bitmap, int low, int high, int channel);

// Every pixel whose three bytes sum to more than 714 and at most 764 becomes colour.
void RecolourNearWhite(Bitmap& bitmap, Colour colour);

// The pixels whose colour lies outside [transparent, transparent + tolerance] (per channel,
// capped at 255) as a region at the origin; only runs of three or more pixels in a row count.
Region RegionFromBitmap(const Bitmap& bitmap, Colour transparent, Colour tolerance);

}  // namespace ardelio
