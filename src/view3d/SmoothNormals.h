#pragma once
// The corner-normal averaging of smooth shading, on one group of corners at the same position.

#include <vector>

namespace ardelio {

struct CornerNormal {
    double x, y, z;
};

// Members in walk order. For each member P: every member Q whose normal meets P's with a cosine
// (as a float) from threshold to 1.01 is remembered, P counting twice with its own normal starting
// the sum; the mean, normalised, becomes the normal of every remembered member.
void SmoothGroupNormals(std::vector<CornerNormal>& group, float threshold);

// The same result (up to the rounding of the sums) in time that does not grow with the square
// of the group: members with equal normals are handled as one class. Used for large groups,
// which only broken or hostile models have.
void SmoothGroupNormalsByClass(std::vector<CornerNormal>& group, float threshold);

}  // namespace ardelio
