/*
 * Averages the normals of corners that share one position, for smooth shading. SmoothGroupNormals
 * compares every member with every other. SmoothGroupNormalsByClass first puts bit-equal normals
 * into classes, then merges classes as they meet, so its work grows with the number of distinct
 * normals. Both walk the members in order and overwrite the group in place, so a later member is
 * judged by normals that earlier steps already replaced. Both passes use Meets and MeanNormalised,
 * so they share one test and one rounding.
 */
#include "view3d/SmoothNormals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace ardelio {

namespace {

// The dot product is a cosine only for unit normals. The 1.01 cap lets rounding just above 1
// through but rejects longer vectors. With threshold 0.9, (0,0,1) and (0,0.3,0.954) give 0.954 and
// meet.
bool Meets(const CornerNormal& q, const CornerNormal& p, float threshold) {
    const float c = static_cast<float>(q.x * p.x + q.y * p.y + q.z * p.z);
    return c <= 1.01f && c >= threshold;
}

// Divides by the count and then normalises. A sum of zero length, as from opposite normals, stays
// the zero vector. For example, the sum (1,0,1) with count 2 gives (0.5,0,0.5) and then
// (0.707,0,0.707).
CornerNormal MeanNormalised(CornerNormal t, double count) {
    t.x /= count;
    t.y /= count;
    t.z /= count;
    const double length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    if (length != 0) {
        t.x /= length;
        t.y /= length;
        t.z /= length;
    }
    return t;
}

// Keys are the exact bit patterns, so 0.0 and -0.0 fall into different classes, while NaNs with
// equal bits share one class.
struct Bits {
    std::uint64_t x, y, z;
    bool operator==(const Bits&) const = default;
};
struct BitsHash {
    std::size_t operator()(const Bits& b) const {
        return b.x * 0x9E3779B97F4A7C15ull ^ b.y * 0xC2B2AE3D27D4EB4Full ^ b.z;
    }
};
// Copies 8 bytes per coordinate, which matches the 64-bit fields of Bits.
Bits BitsOf(const CornerNormal& n) {
    Bits b;
    std::memcpy(&b.x, &n.x, 8);
    std::memcpy(&b.y, &n.y, 8);
    std::memcpy(&b.z, &n.z, 8);
    return b;
}

}  // namespace

// t starts as P's own normal and the inner loop meets P again, but the divisor is only the number
// of matches. So for two equal normals (0,0,1), the sum (0,0,3) is divided by 2 and normalises
// back to (0,0,1). All remembered members are written only after the inner loop, so the sum reads
// the normals as they stood before this step.
void SmoothGroupNormals(std::vector<CornerNormal>& group, float threshold) {
    std::vector<std::size_t> remembered;
    for (std::size_t p = 0; p < group.size(); ++p) {
        const CornerNormal np = group[p];
        CornerNormal t = np;
        remembered.clear();
        for (std::size_t q = 0; q < group.size(); ++q) {
            if (!Meets(group[q], np, threshold)) continue;
            t.x += group[q].x;
            t.y += group[q].y;
            t.z += group[q].z;
            remembered.push_back(q);
        }
        // Nothing met, not even P itself, as happens for a zero normal with a positive threshold;
        // the group stays unchanged for this P.
        if (remembered.empty()) continue;
        const CornerNormal mean = MeanNormalised(t, static_cast<double>(remembered.size()));
        for (std::size_t q : remembered)
            group[q] = mean;
    }
}

void SmoothGroupNormalsByClass(std::vector<CornerNormal>& group, float threshold) {
    // Members with bit-equal normals meet every other member alike, so they move together.
    struct Class {
        CornerNormal value;
        std::vector<std::size_t> members;
        bool alive = true;
    };
    std::vector<Class> classes;
    std::vector<std::size_t> classOf(group.size());
    {
        std::unordered_map<Bits, std::size_t, BitsHash> index;
        for (std::size_t m = 0; m < group.size(); ++m) {
            // A new bit pattern gets the next class index. A repeated one joins its existing
            // class.
            auto [it, added] = index.try_emplace(BitsOf(group[m]), classes.size());
            if (added) classes.push_back({group[m], {}, true});
            classes[it->second].members.push_back(m);
            classOf[m] = it->second;
        }
    }
    std::vector<std::size_t> alive(classes.size());
    for (std::size_t k = 0; k < alive.size(); ++k)
        alive[k] = k;
    std::vector<std::size_t> hit;
    for (std::size_t p = 0; p < group.size(); ++p) {
        // The class value already holds any mean written by earlier steps, just as group[p] would
        // in the direct pass.
        const CornerNormal np = classes[classOf[p]].value;
        CornerNormal t = np;
        double count = 0;
        hit.clear();
        for (std::size_t k : alive) {
            const Class& c = classes[k];
            if (!Meets(c.value, np, threshold)) continue;
            // A class of m members adds its normal m times, as the direct pass adds m equal
            // normals.
            const double m = static_cast<double>(c.members.size());
            t.x += c.value.x * m;
            t.y += c.value.y * m;
            t.z += c.value.z * m;
            count += m;
            hit.push_back(k);
        }
        if (hit.empty()) continue;
        // The largest class hit takes the others' members and the new normal.
        std::size_t keep = hit[0];
        for (std::size_t k : hit)
            if (classes[k].members.size() > classes[keep].members.size()) keep = k;
        classes[keep].value = MeanNormalised(t, count);
        for (std::size_t k : hit) {
            if (k == keep) continue;
            for (std::size_t m : classes[k].members)
                classOf[m] = keep;
            classes[keep].members.insert(classes[keep].members.end(), classes[k].members.begin(),
                                         classes[k].members.end());
            classes[k].members.clear();
            classes[k].alive = false;
        }
        // Only merges remove classes, and the kept class stays alive.
        if (hit.size() > 1) std::erase_if(alive, [&](std::size_t k) { return !classes[k].alive; });
    }
    for (std::size_t m = 0; m < group.size(); ++m)
        group[m] = classes[classOf[m]].value;
}

}  // namespace ardelio
