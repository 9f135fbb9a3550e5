/*
 * Renders a scene progressively with a path tracer on Embree, one sample per pixel per call. The
 * constructor runs Prepare, which checks material indices and computes normals, areas and the
 * light-picking distribution. Build then loads opaque and glass triangles into two Embree
 * geometries, and the per-pixel sums are allocated. AddSample traces every pixel in parallel rows
 * into pass and, unless cancelled, folds the results into running sums; Buffers turns the sums
 * into means and a variance of the mean for the denoiser. TracePixel combines emitter and sun
 * sampling with BSDF sampling by multiple importance sampling, ends paths by Russian roulette and
 * clamps indirect light through Add.
 */
#include "photo/PathTracer.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "photo/ParallelRows.h"

namespace ardelio::photo {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Rays start this far past their origin so that they do not hit again the surface they leave.
constexpr float kRayEpsilon = 2e-4f;  // metres
// Used for camera and bounce rays and for shadow rays towards the sun, which have no end point.
constexpr float kFar = std::numeric_limits<float>::infinity();
constexpr float kGlazeReflectance = 0.04f;  // a clear coat of refractive index 1.5, head on

// PCG32: small, fast and good enough for Monte Carlo.
class Random {
public:
    // The increment is forced odd by the shift and the | 1, so every sequence number gives a
    // full-period stream; the state is advanced before and after adding the seed.
    Random(std::uint64_t sequence, std::uint64_t seed) : increment_((sequence << 1u) | 1u) {
        Next();
        state_ += seed;
        Next();
    }
    std::uint32_t Next() {
        const std::uint64_t old = state_;
        // Advances a 64-bit linear congruential state; the output is drawn from the old state by
        // an xorshift and a rotation by its top five bits.
        state_ = old * 6364136223846793005ULL + increment_;
        const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rotation = static_cast<std::uint32_t>(old >> 59u);
        // (~rotation + 1) & 31 is −rotation mod 32, which avoids a shift by 32 when the rotation
        // is 0.
        return (xorShifted >> rotation) | (xorShifted << ((~rotation + 1u) & 31u));
    }
    // In [0, 1).
    float Uniform() { return static_cast<float>(Next() >> 8) * 0x1p-24f; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_;
};

float Schlick(float reflectance, float cosine) {
    const float m = std::clamp(1 - cosine, 0.0f, 1.0f);
    // Head on (cosine 1) this returns the reflectance, 0.04 for the glaze; at grazing (cosine 0)
    // it returns 1. The clamp keeps slightly out-of-range cosines in [0, 1].
    return reflectance + (1 - reflectance) * m * m * m * m * m;
}

Vec3 SchlickColour(const Vec3& reflectance, float cosine) {
    const float m = std::clamp(1 - cosine, 0.0f, 1.0f);
    const float m5 = m * m * m * m * m;
    return reflectance + (Vec3{1, 1, 1} - reflectance) * m5;
}

// With densities 2 and 1 this gives 4 / 5 = 0.8; when both are zero it returns 0 instead of
// dividing by zero.
float PowerHeuristic(float pdf, float other) {
    const float a = pdf * pdf, b = other * other;
    return a + b > 0 ? a / (a + b) : 0;
}

// Two unit vectors completing n to a right-handed frame.
void Frame(const Vec3& n, Vec3& t, Vec3& b) {
    // Because sign matches n.z, |sign + n.z| is at least 1, so the division never blows up, even
    // for n.z = 0.
    const float sign = std::copysign(1.0f, n.z);
    const float a = -1 / (sign + n.z);
    const float c = n.x * n.y * a;
    t = {1 + sign * n.x * n.x * a, sign * c, -sign * n.x};
    b = {c, sign + n.y * n.y * a, -n.y};
}

Vec3 CosineSample(const Vec3& n, float u1, float u2) {
    // sqrt(u1) spreads points uniformly over the unit disc; lifting them onto the hemisphere gives
    // the density cos/π that TracePixel uses as lastPdf.
    const float r = std::sqrt(u1), phi = 2 * kPi * u2;
    Vec3 t, b;
    Frame(n, t, b);
    return Normalized(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) +
                      n * std::sqrt(std::max(0.0f, 1 - u1)));
}

// A direction in the cone of half-angle acos(cosMax) about axis, uniformly.
Vec3 ConeSample(const Vec3& axis, float cosMax, float u1, float u2) {
    // cosTheta uniform in [cosMax, 1] gives a uniform density over the cone's solid angle,
    // matching sunPdf = 1 / (2π(1 − cosMax)).
    const float cosTheta = 1 - u1 * (1 - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = 2 * kPi * u2;
    Vec3 t, b;
    Frame(axis, t, b);
    return Normalized(t * (sinTheta * std::cos(phi)) + b * (sinTheta * std::sin(phi)) + axis * cosTheta);
}

struct Hit {
    // The triangle is an index into scene.triangles; u and v are the barycentric coordinates
    // Embree reports for vertices 1 and 2.
    int triangle = -1;
    float distance = 0, u = 0, v = 0;
};

// The per-pixel result of one sample.
struct PixelSample {
    // Besides the colour, the albedo, normal and depth of the first non-delta surface, which the
    // denoiser uses to find edges.
    Vec3 colour, albedo, normal;
    float depth = 0;
};

}  // namespace

struct PathTracer::Impl {
    PhotoScene scene;
    TraceSettings settings;
    RTCDevice device = nullptr;
    // Two geometries: the opaque triangles, and glass, which shadow rays pass through.
    RTCScene all = nullptr;
    // Embree numbers primitives per geometry; this maps a geometry's primitive ID back to the
    // scene's triangle index.
    std::vector<int> triangleOf[2];      // by geometry and primitive
    std::vector<Vec3> geometricNormals;  // unit, front side
    std::vector<float> areas;
    // Emitting triangles, picked in proportion to their power.
    std::vector<int> lights;
    // Cumulative power normalised to end at 1, searched by PickLight.
    std::vector<float> lightCdf;
    std::vector<float> lightPick;  // per triangle: probability of being picked, 0 for no light
    // sunCosMax is the cosine of the sun's angular radius; sunPdf is the uniform density over that
    // cone.
    float sunCosMax = 1, sunPdf = 0;
    bool hasSun = false;

    // Sums of every finished pass.
    std::vector<Vec3> colourSum, albedoSum, normalSum;
    // Sum and sum of squares of each sample's luminance, from which Buffers derives the variance.
    std::vector<float> luminanceSum, luminanceSquares, depthSum;
    // One sample per pixel, written by the parallel rows and folded into the sums only when the
    // whole pass finished.
    std::vector<PixelSample> pass;

    ~Impl() {
        // The scene is released before the device that created it.
        if (all) rtcReleaseScene(all);
        if (device) rtcReleaseDevice(device);
    }

    // Marks every candidate hit invalid; it is set only on glass as an occlusion filter, so shadow
    // rays pass through glass while camera and bounce rays still hit it.
    static void PassThrough(const RTCFilterFunctionNArguments* args) {
        for (unsigned i = 0; i < args->N; ++i)
            args->valid[i] = 0;
    }

    // Geometry ID 0 holds opaque triangles and ID 1 glass; Intersect relies on that numbering.
    // Each triangle gets three vertices of its own, so index 3k + c names vertex c of triangle k.
    void Build() {
        all = rtcNewScene(device);
        for (unsigned glass = 0; glass < 2; ++glass) {
            std::vector<int>& kept = triangleOf[glass];
            for (std::size_t i = 0; i < scene.triangles.size(); ++i)
                if ((scene.materials[scene.triangles[i].material].kind == SurfaceKind::Glass) == (glass == 1))
                    kept.push_back(static_cast<int>(i));
            // An empty geometry keeps the numbering: geometry 1 is glass.
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            // 3·kept vertices of three floats each; with no triangles of a kind the buffers are
            // empty.
            auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * kept.size()));
            auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), kept.size()));
            for (std::size_t k = 0; k < kept.size(); ++k) {
                const Triangle& triangle = scene.triangles[kept[k]];
                for (int c = 0; c < 3; ++c) {
                    vertices[9 * k + 3 * c] = triangle.p[c].x;
                    vertices[9 * k + 3 * c + 1] = triangle.p[c].y;
                    vertices[9 * k + 3 * c + 2] = triangle.p[c].z;
                    indices[3 * k + c] = static_cast<unsigned>(3 * k + c);
                }
            }
            if (glass == 1) rtcSetGeometryOccludedFilterFunction(geometry, PassThrough);
            rtcCommitGeometry(geometry);
            rtcAttachGeometryByID(all, geometry, glass);
            // The scene holds its own reference to the attached geometry, so the local handle can
            // be dropped here.
            rtcReleaseGeometry(geometry);
        }
        rtcCommitScene(all);
    }

    // Must run before Build, which indexes scene.materials by each triangle's material without
    // checking it.
    void Prepare() {
        const std::size_t n = scene.triangles.size();
        geometricNormals.resize(n);
        areas.resize(n);
        lightPick.assign(n, 0);
        float total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Triangle& triangle = scene.triangles[i];
            if (triangle.material < 0 || triangle.material >= static_cast<int>(scene.materials.size()))
                throw std::runtime_error("a triangle names a material the scene does not have");
            const Vec3 cross = Cross(triangle.p[1] - triangle.p[0], triangle.p[2] - triangle.p[0]);
            // The cross product's length is twice the area; a degenerate triangle has area 0,
            // hence power 0, and is never a light.
            areas[i] = Length(cross) / 2;
            geometricNormals[i] = Normalized(cross);
            // A triangle's power is its emission luminance times its area, so large dim panels and
            // small bright ones are picked fairly.
            const float power = Luminance(scene.materials[triangle.material].emission) * areas[i];
            if (power > 0) {
                lights.push_back(static_cast<int>(i));
                total += power;
                lightCdf.push_back(total);
            }
        }
        for (std::size_t k = 0; k < lights.size(); ++k) {
            // lightCdf[k − 1] has already been divided by total, so it is scaled back. Powers 1
            // and 3 give a CDF of 1, 4 and total 4; light 0 gets 1/4 and CDF 0.25, light 1 gets (4
            // − 0.25·4)/4 = 0.75 and CDF 1.
            const float before = k == 0 ? 0 : lightCdf[k - 1] * total;
            lightPick[lights[k]] = (lightCdf[k] - before) / total;
            lightCdf[k] /= total;
        }
        const Daylight& day = scene.daylight;
        // A zero angular radius would make sunPdf infinite, so such a sun is left out entirely.
        hasSun = MaxComponent(day.sunRadiance) > 0 && day.sunAngularRadius > 0;
        if (hasSun) {
            sunCosMax = std::cos(day.sunAngularRadius);
            sunPdf = 1 / (2 * kPi * (1 - sunCosMax));
        }
    }

    // On a hit, fills hit with the scene triangle, the distance along the ray and the
    // barycentrics; returns false if nothing lies beyond tnear.
    bool Intersect(const Vec3& origin, const Vec3& direction, float tnear, Hit& hit) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rayHit{};
        rayHit.ray.org_x = origin.x;
        rayHit.ray.org_y = origin.y;
        rayHit.ray.org_z = origin.z;
        rayHit.ray.dir_x = direction.x;
        rayHit.ray.dir_y = direction.y;
        rayHit.ray.dir_z = direction.z;
        rayHit.ray.tnear = tnear;
        rayHit.ray.tfar = kFar;
        rayHit.ray.mask = 0xFFFFFFFFu;
        rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(all, &context, &rayHit);
        if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
        // Geometry 1 is glass; every other ID is looked up in the opaque list.
        hit.triangle = triangleOf[rayHit.hit.geomID == 1 ? 1 : 0][rayHit.hit.primID];
        hit.distance = rayHit.ray.tfar;
        hit.u = rayHit.hit.u;
        hit.v = rayHit.hit.v;
        return true;
    }

    // The first surface the camera shows: the back of a wall and what is hidden from the camera
    // are passed through.
    bool IntersectFromCamera(const Vec3& origin, const Vec3& direction, Hit& hit) const {
        // Each skipped hit restarts the search just past it, so the loop ends at the first visible
        // surface or when nothing is left.
        float tnear = kRayEpsilon;
        while (Intersect(origin, direction, tnear, hit)) {
            const Triangle& triangle = scene.triangles[hit.triangle];
            const bool back =
                triangle.frontOnlyForCamera && Dot(geometricNormals[hit.triangle], direction) > 0;
            if (!triangle.hiddenFromCamera && !back) return true;
            tnear = hit.distance + kRayEpsilon;
        }
        return false;
    }

    bool Occluded(const Vec3& origin, const Vec3& direction, float distance) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{};
        ray.org_x = origin.x;
        ray.org_y = origin.y;
        ray.org_z = origin.z;
        ray.dir_x = direction.x;
        ray.dir_y = direction.y;
        ray.dir_z = direction.z;
        ray.tnear = kRayEpsilon;
        ray.tfar = distance;
        ray.mask = 0xFFFFFFFFu;
        rtcOccluded1(all, &context, &ray);
        // rtcOccluded1 sets tfar to negative infinity when anything blocks the ray, so a negative
        // tfar means shadow.
        return ray.tfar < 0;
    }

    int PickLight(float u) const {
        // lower_bound finds the first CDF entry ≥ u: with a CDF of 0.25, 1, u = 0.1 picks light 0
        // and u = 0.6 picks light 1. The min covers a last entry that rounding left just below u.
        const auto it = std::lower_bound(lightCdf.begin(), lightCdf.end(), u);
        return lights[std::min<std::size_t>(static_cast<std::size_t>(it - lightCdf.begin()),
                                            lights.size() - 1)];
    }

    // Solid-angle density with which light sampling finds this point of an emitting triangle.
    float LightPdf(int triangle, float distance, const Vec3& direction) const {
        // Converts the area density pick/area into a solid-angle density by distance²/cosine; it
        // is zero for the back of a light and for triangles that do not emit.
        const float cosine = -Dot(geometricNormals[triangle], direction);
        if (cosine <= 0 || lightPick[triangle] <= 0) return 0;
        return lightPick[triangle] * distance * distance / (cosine * areas[triangle]);
    }

    // Light reaching a diffuse lobe at p from a sampled emitter and from the sun, MIS-weighted.
    Vec3 DirectLight(const Vec3& p, const Vec3& n, const Vec3& lobe, float lobeWeight, Random& random) const {
        // lobeWeight is the probability that the path continues diffusely, so bsdfPdf here equals
        // the lastPdf TracePixel would record for the same direction.
        Vec3 sum;
        if (!lights.empty()) {
            const int light = PickLight(random.Uniform());
            const Triangle& triangle = scene.triangles[light];
            float a = random.Uniform(), b = random.Uniform();
            // Reflecting points with a + b > 1 folds the unit square onto the triangle, giving a
            // uniform point on it.
            if (a + b > 1) {
                a = 1 - a;
                b = 1 - b;
            }
            const Vec3 q =
                triangle.p[0] + (triangle.p[1] - triangle.p[0]) * a + (triangle.p[2] - triangle.p[0]) * b;
            const Vec3 toLight = q - p;
            const float distance = Length(toLight);
            const Vec3 direction = toLight / std::max(distance, 1e-6f);
            const float cosine = Dot(n, direction);
            const float pdf = LightPdf(light, distance, direction);
            // The shadow ray stops just short of the light so that it does not count the light
            // itself as a blocker.
            if (cosine > 0 && pdf > 0 && !Occluded(p, direction, distance * (1 - 1e-3f))) {
                const float bsdfPdf = lobeWeight * cosine / kPi;
                // Adds f·Le·cos·weight/pdf with the diffuse BSDF f = lobe/π.
                sum += lobe * (cosine / kPi) * scene.materials[triangle.material].emission *
                       (PowerHeuristic(pdf, bsdfPdf) / pdf);
            }
        }
        if (hasSun) {
            const Vec3 direction =
                ConeSample(scene.daylight.sunDirection, sunCosMax, random.Uniform(), random.Uniform());
            const float cosine = Dot(n, direction);
            // A shadow ray towards the sun runs to infinity; any opaque surface in that direction
            // blocks it.
            if (cosine > 0 && !Occluded(p, direction, kFar)) {
                const float bsdfPdf = lobeWeight * cosine / kPi;
                sum += lobe * (cosine / kPi) * scene.daylight.sunRadiance *
                       (PowerHeuristic(sunPdf, bsdfPdf) / sunPdf);
            }
        }
        return sum;
    }

    Vec3 Albedo(const Material& material, const Triangle& triangle, float u, float v) const {
        // A missing or out-of-range texture index falls back to the material's flat colour.
        if (material.texture < 0 || material.texture >= static_cast<int>(scene.textures.size()))
            return material.colour;
        // w belongs to vertex 0, u and v to vertices 1 and 2, in Embree's barycentric convention.
        const float w = 1 - u - v;
        const float s = triangle.s[0] * w + triangle.s[1] * u + triangle.s[2] * v;
        const float t = triangle.t[0] * w + triangle.t[1] * u + triangle.t[2] * v;
        return scene.textures[material.texture].Sample(s, t);
    }

    PixelSample TracePixel(int x, int y, int sample) const {
        // Each pixel gets its own stream, distinct while x < 65536, and each sample index a
        // different seed, so a pass is reproducible whatever thread traces it.
        Random random(static_cast<std::uint64_t>(y) * 65536u + static_cast<std::uint64_t>(x),
                      static_cast<std::uint64_t>(sample) * 0x9E3779B97F4A7C15ULL + 1);
        const Camera& camera = scene.camera;
        // Half the vertical field of view in radians is degrees·π/360.
        const float tanHalf = std::tan(camera.verticalFovDegrees * kPi / 360);
        const float aspect = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
        // px runs from −1 on the left edge to 1 on the right and py from 1 at the top to −1 at the
        // bottom; the random offsets jitter the ray inside the pixel.
        const float px =
            (2 * (static_cast<float>(x) + random.Uniform()) / static_cast<float>(imageWidth) - 1);
        const float py =
            (1 - 2 * (static_cast<float>(y) + random.Uniform()) / static_cast<float>(imageHeight));
        Vec3 direction =
            Normalized(camera.forward + camera.right * (px * tanHalf * aspect) + camera.up * (py * tanHalf));
        Vec3 origin = camera.eye;

        PixelSample out;
        bool guided = false;
        Vec3 radiance, throughput{1, 1, 1};
        // The camera's own rays show the background where they meet nothing, unless they went out
        // through a window: then they show the sky.
        bool fromCamera = true, specular = true, throughGlass = false;
        // lastPdf is the density of the last diffuse bounce, needed to weigh emitters and the sun
        // that the path hits against light sampling.
        float lastPdf = 0, pathLength = 0;
        for (int depth = 0; depth < settings.maxDepth; ++depth) {
            Hit hit;
            const bool found = fromCamera ? IntersectFromCamera(origin, direction, hit)
                                          : Intersect(origin, direction, kRayEpsilon, hit);
            if (!found) {
                Vec3 light;
                if (fromCamera && !throughGlass) {
                    light = camera.background;
                } else {
                    light = scene.daylight.Sky(direction);
                    // After a specular bounce the sun could not have been sampled by DirectLight,
                    // so it counts in full; after a diffuse one it is weighted against sunPdf.
                    if (hasSun && Dot(direction, scene.daylight.sunDirection) >= sunCosMax)
                        light +=
                            scene.daylight.sunRadiance * (specular ? 1 : PowerHeuristic(lastPdf, sunPdf));
                }
                Add(radiance, throughput * light, depth);
                // A ray that escapes before meeting any non-delta surface reports white albedo, so
                // the denoiser's division leaves its colour unchanged.
                if (!guided) out.albedo = {1, 1, 1};
                break;
            }
            const Triangle& triangle = scene.triangles[hit.triangle];
            const Material& material = scene.materials[triangle.material];
            const Vec3 p = origin + direction * hit.distance;
            pathLength += hit.distance;
            const Vec3 wo = -direction;
            const Vec3 ng = geometricNormals[hit.triangle];
            // Emitters light only their front side, the side their geometric normal points to.
            if (MaxComponent(material.emission) > 0 && Dot(ng, wo) > 0) {
                // On the camera's own ray specular is true, so a visible emitter appears at full
                // brightness.
                const float weight =
                    specular ? 1 : PowerHeuristic(lastPdf, LightPdf(hit.triangle, hit.distance, direction));
                Add(radiance, throughput * material.emission * weight, depth);
            }
            // Both sides of a face reflect alike: the normals turn towards the ray.
            const Vec3 facing = Dot(ng, wo) >= 0 ? ng : -ng;
            Vec3 n = facing;
            const float w = 1 - hit.u - hit.v;
            const Vec3 interpolated = triangle.n[0] * w + triangle.n[1] * hit.u + triangle.n[2] * hit.v;
            // A zero interpolated normal falls back to the face normal; otherwise the shading
            // normal is turned to the same side as facing.
            if (Dot(interpolated, interpolated) > 0) {
                n = Normalized(interpolated);
                if (Dot(n, facing) < 0) n = -n;
            }
            const float cosOut = std::max(Dot(n, wo), 0.0f);
            const Vec3 colour = Albedo(material, triangle, hit.u, hit.v);
            const bool delta = material.kind == SurfaceKind::Mirror || material.kind == SurfaceKind::Metal ||
                               material.kind == SurfaceKind::Glass;
            // The guide features come from the first non-delta surface; seen in a mirror, depth is
            // the whole path length, so the reflection lies at its apparent distance.
            if (!guided && !delta) {
                guided = true;
                out.albedo = colour;
                out.normal = n;
                out.depth = pathLength;
            }

            Vec3 next;
            switch (material.kind) {
                case SurfaceKind::Mirror:
                    // Mirror and metal bounces leave lastPdf untouched because specular = true
                    // makes the next hit ignore it.
                    throughput *= colour;
                    next = Reflect(wo, n);
                    specular = true;
                    break;
                case SurfaceKind::Metal:
                    throughput *= SchlickColour(colour, cosOut);
                    next = Reflect(wo, n);
                    specular = true;
                    break;
                case SurfaceKind::Glass: {
                    const float fresnel = Schlick(kGlazeReflectance, cosOut);
                    // Reflection is chosen with probability fresnel, which cancels the Fresnel
                    // factor, so throughput is unchanged.
                    if (random.Uniform() < fresnel) {
                        next = Reflect(wo, n);
                        specular = true;
                    } else {
                        // A thin pane: the ray goes on unbent, the camera still looking through it.
                        throughput *= colour;
                        // continue skips the roulette and leaves fromCamera as it was, so a camera
                        // ray seen through glass still skips hidden surfaces; the direction is
                        // unchanged and the offset tnear keeps the pane from being hit again.
                        origin = p;
                        throughGlass = true;
                        continue;
                    }
                    break;
                }
                case SurfaceKind::Diffuse:
                case SurfaceKind::Glazed: {
                    // The clear coat reflects with Fresnel probability; a plain diffuse surface
                    // has fresnel 0 and never reflects.
                    const float fresnel =
                        material.kind == SurfaceKind::Glazed ? Schlick(kGlazeReflectance, cosOut) : 0;
                    const float diffuseWeight = 1 - fresnel;
                    const Vec3 lobe = colour * diffuseWeight;
                    // Passing depth + 1 makes Add clamp direct light from the second surface on
                    // (depth 1 → 2), but not at the first surface.
                    Add(radiance, throughput * DirectLight(p, n, lobe, diffuseWeight, random), depth + 1);
                    if (random.Uniform() < fresnel) {
                        next = Reflect(wo, n);
                        specular = true;
                    } else {
                        next = CosineSample(n, random.Uniform(), random.Uniform());
                        lastPdf = diffuseWeight * std::max(Dot(n, next), 0.0f) / kPi;
                        // The sampled cosine lobe cancels: colour·(1 − F)·cos/π divided by (1 −
                        // F)·cos/π leaves colour.
                        throughput *= colour;
                        specular = false;
                    }
                    break;
                }
            }
            fromCamera = false;
            // A direction under the face (shading normals bend) would leak through it.
            if (Dot(next, facing) <= 0) break;
            if (depth + 1 >= settings.rouletteDepth) {
                // Survival probability follows the path's strongest channel, capped at 0.95; at a
                // throughput maximum of 0.5 half the paths end and the survivors are doubled,
                // keeping the mean unbiased.
                const float keep = std::min(0.95f, MaxComponent(throughput));
                if (random.Uniform() >= keep) break;
                throughput = throughput / keep;
            }
            origin = p;
            direction = next;
        }
        out.colour = radiance;
        return out;
    }

    // Light found after the first bounce is clamped (see TraceSettings).
    void Add(Vec3& radiance, const Vec3& light, int depth) const {
        // Light at depth 2 or more is scaled down to at most indirectClamp luminance, keeping its
        // hue: clamp 10 and luminance 40 give a factor 0.25.
        if (depth >= 2) {
            const float luminance = Luminance(light);
            if (luminance > settings.indirectClamp) {
                radiance += light * (settings.indirectClamp / luminance);
                return;
            }
        }
        radiance += light;
    }

    // Set by the constructor before any pixel is traced; TracePixel uses them for the aspect ratio
    // and pixel coordinates.
    int imageWidth = 0, imageHeight = 0;
};

// Width and height are raised to at least 1. Prepare validates materials before Build reads them,
// and the device error is checked only after the scene is built.
PathTracer::PathTracer(PhotoScene scene, int width, int height, TraceSettings settings)
    : impl_(std::make_unique<Impl>()), width_(std::max(width, 1)), height_(std::max(height, 1)) {
    impl_->scene = std::move(scene);
    impl_->settings = settings;
    impl_->imageWidth = width_;
    impl_->imageHeight = height_;
    impl_->Prepare();
    impl_->device = rtcNewDevice(nullptr);
    if (!impl_->device) throw std::runtime_error("Embree device not available");
    impl_->Build();
    if (rtcGetDeviceError(impl_->device) != RTC_ERROR_NONE)
        throw std::runtime_error("Embree scene not built");
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    impl_->colourSum.assign(pixels, {});
    impl_->albedoSum.assign(pixels, {});
    impl_->normalSum.assign(pixels, {});
    impl_->luminanceSum.assign(pixels, 0);
    impl_->luminanceSquares.assign(pixels, 0);
    impl_->depthSum.assign(pixels, 0);
    impl_->pass.assign(pixels, {});
}

PathTracer::~PathTracer() = default;

bool PathTracer::AddSample(const std::atomic<bool>& cancel) {
    std::atomic<bool> stopped{false};
    // The sample index is read once so every pixel of the pass uses the same seed; a cancelled
    // pass leaves samples_ unchanged and the next call retraces that index.
    const int sample = samples_;
    ParallelRows(height_, impl_->settings.threads, [&](int y) {
        // Once any row sees the cancel flag, every row started afterwards returns at once; rows
        // already traced are thrown away.
        if (stopped.load(std::memory_order_relaxed) || cancel.load(std::memory_order_relaxed)) {
            stopped = true;
            return;
        }
        for (int x = 0; x < width_; ++x)
            impl_->pass[static_cast<std::size_t>(y) * width_ + x] = impl_->TracePixel(x, y, sample);
    });
    if (stopped) return false;
    for (std::size_t i = 0; i < impl_->pass.size(); ++i) {
        const PixelSample& s = impl_->pass[i];
        // A broken path (not a number) would stain the pixel for good.
        const bool finite =
            std::isfinite(s.colour.x) && std::isfinite(s.colour.y) && std::isfinite(s.colour.z);
        // A non-finite colour counts as black, but the pixel's albedo, normal and depth are still
        // added and the sample still counts.
        const Vec3 colour = finite ? s.colour : Vec3{};
        impl_->colourSum[i] += colour;
        impl_->albedoSum[i] += s.albedo;
        impl_->normalSum[i] += s.normal;
        impl_->depthSum[i] += s.depth;
        // The luminance of the possibly zeroed colour, so the variance stays finite too.
        const float luminance = Luminance(colour);
        impl_->luminanceSum[i] += luminance;
        impl_->luminanceSquares[i] += luminance * luminance;
    }
    ++samples_;
    return true;
}

FrameBuffers PathTracer::Buffers() const {
    FrameBuffers buffers;
    buffers.width = width_;
    buffers.height = height_;
    buffers.samples = samples_;
    const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
    buffers.colour.resize(pixels);
    buffers.varianceOfMean.resize(pixels);
    buffers.albedo.resize(pixels);
    buffers.normal.resize(pixels);
    buffers.depth.resize(pixels);
    // At least 1, so a tracer with no samples yet returns zero buffers instead of dividing by
    // zero.
    const float n = static_cast<float>(std::max(samples_, 1));
    for (std::size_t i = 0; i < pixels; ++i) {
        buffers.colour[i] = impl_->colourSum[i] / n;
        buffers.albedo[i] = impl_->albedoSum[i] / n;
        // The normal sum is normalised rather than divided, giving a unit average direction.
        buffers.normal[i] = Normalized(impl_->normalSum[i]);
        buffers.depth[i] = impl_->depthSum[i] / n;
        const float mean = impl_->luminanceSum[i] / n;
        const float variance =
            samples_ > 1 ? std::max(0.0f, impl_->luminanceSquares[i] / n - mean * mean) * n / (n - 1) : 0.0f;
        buffers.varianceOfMean[i] = variance / n;
    }
    return buffers;
}

}  // namespace ardelio::photo
