#include "editions/b/world/QuorMeshes.h"
#include "editions/b/world/QuorVector.h"

#include <cmath>

// The ten hardware models of edition B's moon, each made of a few primitives (square beams, boxes,
// prisms and cut cones, dishes, domes, wheels) in the model's frame: y up, standing on y = 0 at the
// origin where the instance is placed. Every triangle is counter-clockwise seen from the side its
// normal points to.
namespace kestruneamp::quor
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr Vec3 noAcross {};

Vec3 upFor (const Vec3& d) noexcept
{
    return std::abs (d[1]) < 0.9 ? Vec3 { 0.0, 1.0, 0.0 } : Vec3 { 1.0, 0.0, 0.0 };
}

void plainTriangle (HardwareBuild& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal, int material)
{
    emitTriangle (mesh, a, b, c, normal, noAcross, noAcross, noAcross, material, 0);
}

// A dish's facet: its normal from its own winding.
void facet (HardwareBuild& mesh, const Vec3& a, const Vec3& b, const Vec3& c)
{
    plainTriangle (mesh, a, b, c, normalised (cross (sub (b, a), sub (c, a))), dishWhite);
}

// Four beams through the corners (±a, y, ±a), in corner order.
void ring (HardwareBuild& mesh, double a, double y, double width, int flag)
{
    const Vec3 corners[] = { { -a, y, -a }, { a, y, -a }, { a, y, a }, { -a, y, a } };
    for (int c = 0; c < 4; ++c)
        addBeam (mesh, corners[c], corners[(c + 1) % 4], width, steel, flag);
}

// A dish's frame: its axis n and the two unit vectors across it.
struct DishFrame
{
    Vec3 n, u, v;
};

DishFrame dishFrame (const Vec3& axis) noexcept
{
    const Vec3 n = normalised (axis);
    const Vec3 u = normalised (cross (n, upFor (n)));
    return { n, u, cross (n, u) };
}

// The radioisotope generator and its eight fins.
void generator (HardwareBuild& mesh, double x, double y, double z, double finHeight)
{
    addFrustum (mesh, { x, y, z }, 10, 0.32, 0.95, black, 0.32);
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * pi / 4.0;
        addBox (mesh, { 0.02, 0.42, 0.14 }, { x + 0.42 * std::cos (a), finHeight, z + 0.42 * std::sin (a) }, black, -a);
    }
}

HardwareBuild mast()
{
    HardwareBuild m;
    const auto half = [] (int level) { return 1.5 - 0.2 * level; };
    const double signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (const auto& s : signs)
        addBeam (m, { s[0] * 1.5, 0, s[1] * 1.5 }, { s[0] * 0.5, 22, s[1] * 0.5 }, 0.24);
    ring (m, half (0), 0.0, 0.13, mainMember);
    for (int j = 0; j < 5; ++j)
    {
        for (int c = 0; c < 4; ++c)
        {
            const auto& s = signs[c];
            const auto& t = signs[(c + 1) % 4];
            const auto at = [&] (const double* sign, int level) { return Vec3 { sign[0] * half (level), 4.4 * level, sign[1] * half (level) }; };
            addBeam (m, at (s, j), at (t, j + 1), 0.09, steel, lightMember);
            addBeam (m, at (s, j + 1), at (t, j), 0.09, steel, lightMember);
        }
        ring (m, half (j + 1), 4.4 * (j + 1), 0.13, j + 1 == 5 ? mainMember : lightMember);
    }
    addBeam (m, { 0, 22, 0 }, { 0, 26, 0 }, 0.15);
    addBeam (m, { -0.9, 24, 0 }, { 0.9, 24, 0 }, 0.09, steel, lightMember);
    addBox (m, { 0.55, 0.9, 0.4 }, { 0, 0.9, 2.4 }, panel);
    addDish (m, { 0, 15.84, 1.275 }, { 0, 0.25, 1 }, 10, 1.2, 0.33);
    addBeam (m, { 0, 26, 0 }, { 0, 26.32, 0 }, 0.32, beacon, beaconCap);
    return m;
}

HardwareBuild dish()
{
    HardwareBuild m;
    const double angles[] = { 0.0, twoPi / 3.0, 2.0 * twoPi / 3.0, 0.0 };
    for (int k = 0; k < 3; ++k)
    {
        const double a = angles[k], b = angles[k + 1];
        addBeam (m, { 2.2 * std::cos (a), 0, 2.2 * std::sin (a) }, { 0, 5.5, 0 }, 0.22);
        addBeam (m, { 1.1 * std::cos (a), 2.75, 1.1 * std::sin (a) }, { 1.1 * std::cos (b), 2.75, 1.1 * std::sin (b) }, 0.1, steel, lightMember);
    }
    addBeam (m, { 0, 5.5, 0 }, { 0, 6.8, 0 }, 0.24);
    const Vec3 centre { 0, 6.8, 0 }, axis { 0.15, 0.62, 0.77 };
    addDish (m, centre, axis, 14, 3.4, 0.95);
    const DishFrame f = dishFrame (axis);
    const Vec3 feed = add (centre, scaled (f.n, 2.5));
    addBeam (m, centre, feed, 0.1, steel, lightMember);
    for (int k = 0; k < 3; ++k)
    {
        const double t = 0.6 + k * twoPi / 3.0;
        const Vec3 foot = add (add (centre, scaled (f.n, 0.85)), scaled (add (scaled (f.u, std::cos (t)), scaled (f.v, std::sin (t))), 3.2));
        addBeam (m, foot, feed, 0.05, steel, lightMember);
    }
    addBox (m, { 0.5, 0.45, 0.35 }, { 1.6, 0.45, -1.4 }, black, 0.4);
    return m;
}

HardwareBuild module()
{
    HardwareBuild m;
    const double signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (const auto& s : signs)
        addBeam (m, { s[0] * 2.1, 0, s[1] * 2.1 }, { s[0] * 2.1, 5.1, s[1] * 2.1 }, 0.22);
    ring (m, 2.1, 1.1, 0.18, mainMember);
    ring (m, 2.1, 5.1, 0.18, mainMember);
    addBeam (m, { -2.1, 1.1, -2.1 }, { 2.1, 5.1, -2.1 }, 0.1, steel, lightMember);
    addBeam (m, { 2.1, 1.1, 2.1 }, { -2.1, 5.1, 2.1 }, 0.1, steel, lightMember);
    addFrustum (m, { 0, 1.2, 0 }, 10, 1.3, 3.6, panel, 1.3);
    addBeam (m, { 2.1, 5.1, 0 }, { 4.1, 6.6, 0 }, 0.12, steel, lightMember);
    addBox (m, { 0.04, 1.68, 1.764 }, { -2.18, 3.3, 0 }, black);
    return m;
}

HardwareBuild lander()
{
    HardwareBuild m;
    const double q = 1.0 / std::sqrt (2.0);
    const double legs[4][2] = { { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } };
    for (const auto& s : legs)
    {
        const Vec3 foot { s[0] * 2.6 * q, 0.12, s[1] * 2.6 * q };
        addBeam (m, { s[0] * 1.2 * q, 1.25, s[1] * 1.2 * q }, foot, 0.16);
        addBeam (m, { s[0] * q, 0.7, s[1] * q }, foot, 0.1, steel, lightMember);
        addFrustum (m, { s[0] * 2.6 * q, 0, s[1] * 2.6 * q }, 8, 0.42, 0.12, steel, 0.42);
    }
    addFrustum (m, { 0, 0.6, 0 }, 6, 1, 0.7, foil, 1);
    addFrustum (m, { 0, 1.25, 0 }, 6, 1.55, 0.18, panel, 1.55);
    addBox (m, { 0.75, 0.55, 0.62 }, { 0, 1.98, 0 }, black);
    addBox (m, { 0.28, 0.35, 0.22 }, { 0.85, 1.78, 0.65 }, foil);
    addBeam (m, { -0.9, 1.43, -0.4 }, { -0.9, 3.65, -0.4 }, 0.1);
    addBox (m, { 0.16, 0.1, 0.12 }, { -0.9, 3.75, -0.4 }, panel);
    addBeam (m, { 0.4, 1.43, -0.9 }, { 0.4, 2.75, -0.9 }, 0.12);
    addDish (m, { 0.4, 2.75, -0.9 }, { 2, 7, -6.8 }, 12, 0.95, 0.24);
    return m;
}

HardwareBuild station()
{
    HardwareBuild m;
    addBeam (m, { 0, 0, 0 }, { 0, 7, 0 }, 0.16);
    for (const Vec3& anchor : { Vec3 { 2.2, 0, 0 }, Vec3 { -1.1, 0, 1.914 }, Vec3 { -1.1, 0, -1.914 } })
        addBeam (m, anchor, { 0, 4.34, 0 }, 0.06, steel, lightMember);
    addBeam (m, { 0, 6.4, 0 }, { 2.1, 6.4, 0 }, 0.08, steel, lightMember);
    addBox (m, { 0.18, 0.12, 0.12 }, { 2.1, 6.4, 0 }, panel);
    addBox (m, { 0.22, 0.3, 0.1 }, { 0, 5.3, 0.22 }, foil);
    addDish (m, { 0, 3.5, -0.35 }, { 0, 1, -2 }, 10, 0.55, 0.14);
    addBox (m, { 0.9, 0.18, 0.6 }, { 1.6, 0.18, 1.3 }, steel, 0.3);
    generator (m, 1.6, 0.36, 1.3, 0.85);
    addFrustum (m, { -1.4, 0, 1.6 }, 10, 0.45, 0.25, panel, 0.45);
    addFrustum (m, { -1.4, 0.25, 1.6 }, 10, 0.45, 0.24, panel, 0.0);
    addBeam (m, { 0, 0.05, 0 }, { -1.4, 0.05, 1.6 }, 0.04, black, lightMember);
    addBeam (m, { 0, 7, 0 }, { 0, 7.22, 0 }, 0.22, beacon, beaconCap);
    return m;
}

HardwareBuild rover()
{
    HardwareBuild m;
    for (const double x : { -2.1, 0.0, 2.1 })
        for (const double s : { -1.0, 1.0 })
        {
            addWheel (m, x, s);
            addBeam (m, { x, 0.55, 1.2 * s }, { 0.55 * x, 1.2, 1.05 * s }, 0.12);
        }
    addBeam (m, { -2.1, 0.9, -1.22 }, { 2.1, 0.9, -1.22 }, 0.14);
    addBeam (m, { -2.1, 0.9, 1.22 }, { 2.1, 0.9, 1.22 }, 0.14);
    addBox (m, { 2.45, 0.42, 1 }, { 0, 1.45, 0 }, panel);
    addBox (m, { 1.6, 0.08, 0.95 }, { 0.3, 1.93, 0 }, panel);
    addBox (m, { 0.55, 0.25, 0.32 }, { -0.9, 2.2, 0.45 }, foil);
    generator (m, -2.85, 1.2, 0, 1.65);
    addBeam (m, { 1.9, 1.85, 0.62 }, { 1.9, 3.8, 0.62 }, 0.12);
    addBox (m, { 0.16, 0.14, 0.34 }, { 1.9, 3.95, 0.62 }, panel);
    addBeam (m, { -0.3, 2, -0.55 }, { -0.3, 2.5, -0.55 }, 0.1);
    addDish (m, { -0.3, 2.5, -0.55 }, { 3.5, 8, -3 }, 12, 0.62, 0.17);
    addBeam (m, { 2.45, 1.35, -0.5 }, { 2.95, 1.8, -0.5 }, 0.11);
    addBeam (m, { 2.95, 1.8, -0.5 }, { 2.55, 2.1, -0.2 }, 0.09);
    addBox (m, { 0.14, 0.1, 0.14 }, { 2.55, 2.15, -0.2 }, steel);
    // Turned so that the rover's length runs along z: (x, y, z) → (−z, y, x) for every vector.
    for (std::size_t v = 0; v < m.size(); v += hardwareVertexSize)
        for (const std::size_t at : { std::size_t (0), std::size_t (3), std::size_t (6) })
        {
            const double x = m[v + at], z = m[v + at + 2];
            m[v + at] = -z;
            m[v + at + 2] = x;
        }
    return m;
}

HardwareBuild base()
{
    HardwareBuild m;
    addDome (m, { -14, 0, -6 }, 20, 11);
    addDome (m, { 16, 0, -12 }, 15, 9);
    addDome (m, { 22, 0, 14 }, 10, 6);
    addDome (m, { -32, 0, 14 }, 9, 5.5);
    const double entrances[4][4] = { { -14, 3.4, 11.5, 0 }, { 10, 3, 0.5, 0.3 }, { 24, 2.4, 21.5, 0 }, { -32, 2.2, 20.5, 0 } };
    for (const auto& e : entrances)
    {
        const double x = e[0], h = e[1], z0 = e[2], yaw = e[3];
        addBox (m, { 3.2, h, 3.2 }, { x, h, z0 }, panel, yaw);
        addBox (m, { 1.4, 1.6, 1.2 }, { x, 1.6, z0 + 3.8 }, panel, yaw);
        addBox (m, { 0.9, 1.2, 0.05 }, { x, 1.4, z0 + 5.05 }, black, yaw);
        addBox (m, { 0.3, 0.14, 0.14 }, { x, 3.6, z0 + 4.9 }, workLight, yaw);
    }
    addBox (m, { 3.6, 0.6, 7 }, { -25, 0.6, 15 }, steel);
    addBox (m, { 3.2, 1.8, 0.4 }, { -25, 1.6, 9 }, black);
    addBox (m, { 0.5, 0.15, 0.15 }, { -25, 3.6, 9.3 }, workLight);
    addBeam (m, { 4, 0, -2 }, { 4, 16, -2 }, 0.3);
    addDish (m, { 4, 14, -2 }, { 0.3, 0.8, 0.5 }, 12, 1.6, 0.4);
    addBeam (m, { 4, 16, -2 }, { 4, 16.3, -2 }, 0.3, beacon, beaconCap);
    for (const double x : { 30.0, 35.5, 41.0 })
        addFrustum (m, { x, 0, -24 }, 10, 2.2, 5, panel, 2.2);
    return m;
}

HardwareBuild tubebase()
{
    HardwareBuild m;
    for (const double x : { -15.0, 15.0 })
    {
        addBeam (m, { x, 0, -6 }, { x, 18, 0 }, 0.5);
        addBeam (m, { x, 0, 6 }, { x, 18, 0 }, 0.5);
        addBeam (m, { x, 8.1, -3.3 }, { x, 8.1, 3.3 }, 0.25, steel, lightMember);
    }
    addBeam (m, { -15, 18, 0 }, { 15, 18, 0 }, 0.7);
    addBeam (m, { -15, 16.4, 0 }, { 15, 16.4, 0 }, 0.4);
    for (int i = 0; i < 6; ++i)
    {
        const double x = -15.0 + 5.0 * i;
        addBeam (m, { x, 18, 0 }, { x + 5, 16.4, 0 }, 0.18, steel, lightMember);
    }
    addBox (m, { 1.2, 0.7, 1 }, { 2, 15.7, 0 }, panel);
    addBeam (m, { 2, 15, 0 }, { 2, -18, 0 }, 0.08, steel, lightMember);
    addBox (m, { 1, 1.2, 1 }, { 2, -18.5, 0 }, steel);
    const auto rampPoint = [] (int i) {
        const double a = 0.4 + 0.17 * i;
        return Vec3 { 10.9 * std::cos (a), -static_cast<double> (i), 10.9 * std::sin (a) };
    };
    for (int i = 0; i < 24; ++i)
    {
        addBeam (m, rampPoint (i), rampPoint (i + 1), 1.2);
        if (i % 4 == 0)
        {
            const double a = 0.4 + 0.17 * i;
            addBox (m, { 0.2, 0.12, 0.2 }, { 10.5 * std::cos (a), 1.6 - i, 10.5 * std::sin (a) }, workLight);
        }
    }
    addBox (m, { 4, 1.6, 3 }, { 0, 1.6, 17 }, panel);
    addBox (m, { 4.4, 0.2, 3.4 }, { 0, 3.4, 17 }, black);
    addBox (m, { 0.05, 0.8, 0.6 }, { -4.1, 1.2, 17 }, workLight);
    for (const Vec3& at : { Vec3 { 0, -23.6, 0 }, Vec3 { -6, -23.6, 4 }, Vec3 { 5, -23.6, -5 }, Vec3 { 3, -23.6, 7 } })
        addBox (m, { 0.6, 0.35, 0.6 }, at, workLight);
    addFrustum (m, { -4, -24, -3 }, 8, 2.5, 2.6, panel, 2.5);
    addBox (m, { 2.5, 1, 1.5 }, { 6, -23, 2 }, steel);
    return m;
}

HardwareBuild observatory()
{
    HardwareBuild m;
    addBox (m, { 7, 2.4, 5 }, { 0, 2.4, 2 }, panel);
    addFrustum (m, { 0, 0, 2 }, 8, 9.5, 3.4, fabric, 7.2);
    addBox (m, { 3, 0.4, 3 }, { 0, 5.2, 2 }, black);
    addBox (m, { 1.2, 1.6, 0.05 }, { 0, 2, 7.05 }, black);
    addBox (m, { 0.4, 0.15, 0.15 }, { 0, 4.2, 7 }, workLight);
    addBeam (m, { -0.9, 5.6, -2 }, { -0.45, 9, -25 }, 0.28);
    addBeam (m, { -0.9, 4, -2 }, { -0.45, 7.8, -25 }, 0.22);
    addBeam (m, { 0.9, 5.6, -2 }, { 0.45, 9, -25 }, 0.28);
    addBeam (m, { 0.9, 4, -2 }, { 0.45, 7.8, -25 }, 0.22);
    for (int i = 0; i < 8; ++i)
        addBeam (m, { 0, 5.6 + 0.425 * i, -2 - 2.875 * i }, { 0, 4.725 + 0.425 * i, -4.875 - 2.875 * i }, 0.12, steel, lightMember);
    addBeam (m, { 0, 5.6, 2 }, { 0, 8.5, 6 }, 0.2);
    addBox (m, { 1.2, 1, 1 }, { 0, 8.5, 6.5 }, black);
    addBeam (m, { 0, 9, -25 }, { 0, 1, -25 }, 0.05, steel, lightMember);
    addBox (m, { 0.5, 0.6, 0.5 }, { 0, 0.4, -25 }, steel);
    addBox (m, { 0.2, 0.15, 0.2 }, { 0, -0.3, -25 }, workLight);
    addBeam (m, { 4, 4.8, 4 }, { 4, 13, 4 }, 0.15);
    addBeam (m, { 4, 13, 4 }, { 4, 13.25, 4 }, 0.25, beacon, beaconCap);
    return m;
}

HardwareBuild plant()
{
    HardwareBuild m;
    addBox (m, { 15, 6, 8 }, { -8, 6, -4 }, panel);
    addBox (m, { 6, 1.5, 4 }, { -14, 13.5, -6 }, panel);
    addBox (m, { 15.4, 0.25, 8.4 }, { -8, 12.2, -4 }, black);
    addBox (m, { 3.5, 3, 0.06 }, { -8, 3, 4.05 }, black);
    addBox (m, { 0.6, 0.15, 0.15 }, { -8, 6.6, 4 }, workLight);
    for (const auto& [x, z] : { std::array<double, 2> { 12, -12 }, std::array<double, 2> { 20, -12 }, std::array<double, 2> { 12, -3 }, std::array<double, 2> { 20, -3 } })
    {
        addFrustum (m, { x, 0, z }, 12, 3.3, 9, panel, 3.3);
        addBeam (m, { 7, 7, -8 }, { x, 7.5, z }, 0.3, steel, lightMember);
    }
    addBox (m, { 3, 3, 3 }, { 22, 3, 12 }, steel);
    addFrustum (m, { 22, 6, 12 }, 4, 3.4, 2.4, steel, 1.2);
    addBeam (m, { 22, 7, 11.2 }, { 6, 12, 3.2 }, 0.3);
    addBeam (m, { 22, 7, 12.8 }, { 6, 12, 4.8 }, 0.3);
    for (int i = 0; i < 8; ++i)
        addBeam (m, { 22.0 - 2 * i, 7 + 0.625 * i, 12.0 - i }, { 20.0 - 2 * i, 7.625 + 0.625 * i, 12.6 - i }, 0.1, steel, lightMember);
    addBox (m, { 3.2, 0.8, 0.6 }, { -26, 0.8, 10.4 }, black);
    addBox (m, { 3.2, 0.8, 0.6 }, { -26, 0.8, 13.6 }, black);
    addBox (m, { 2.6, 0.7, 2 }, { -26, 2.3, 12 }, panel);
    addBox (m, { 1, 0.8, 0.9 }, { -24.8, 3.8, 12.9 }, panel);
    addBeam (m, { -24, 3, 12 }, { -19.5, 8, 12 }, 0.6);
    addBeam (m, { -19.5, 8, 12 }, { -17.5, 4, 12 }, 0.45);
    addBox (m, { 0.9, 0.7, 1.1 }, { -17.4, 3.3, 12 }, black);
    addBeam (m, { 10, 0, 8 }, { 10, 14, 8 }, 0.25);
    addBeam (m, { 10, 14, 8 }, { 10, 14.3, 8 }, 0.3, beacon, beaconCap);
    return m;
}
} // namespace

void emitTriangle (HardwareBuild& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal, const Vec3& acrossA, const Vec3& acrossB, const Vec3& acrossC, int material,
                   int flag)
{
    const Vec3* positions[] = { &a, &b, &c };
    const Vec3* across[] = { &acrossA, &acrossB, &acrossC };
    for (int i = 0; i < 3; ++i)
    {
        const Vec3& p = *positions[i];
        const Vec3& s = *across[i];
        mesh.insert (mesh.end(), { p[0], p[1], p[2], normal[0], normal[1], normal[2], s[0], s[1], s[2], static_cast<double> (material), static_cast<double> (flag) });
    }
}

void addBeam (HardwareBuild& mesh, const Vec3& a, const Vec3& b, double width, int material, int flag)
{
    const Vec3 d = normalised (sub (b, a));
    const Vec3 e1 = normalised (cross (upFor (d), d));
    const Vec3 e2 = cross (d, e1);
    const double h = width / 2.0;
    const auto corner = [&] (const Vec3& end, int s1, int s2) { return add (end, add (scaled (e1, s1 * h), scaled (e2, s2 * h))); };
    const auto across = [&] (int s1, int s2) { return scaled (add (scaled (e1, s1), scaled (e2, s2)), 1.0 / std::sqrt (2.0)); };
    struct Corner
    {
        bool atB;
        int s1, s2;
    };
    const auto tri = [&] (const Vec3& normal, Corner p, Corner q, Corner r) {
        const auto position = [&] (Corner k) { return corner (k.atB ? b : a, k.s1, k.s2); };
        emitTriangle (mesh, position (p), position (q), position (r), normal, across (p.s1, p.s2), across (q.s1, q.s2), across (r.s1, r.s2), material, flag);
    };
    constexpr bool A = false, B = true;
    const Vec3 minusE1 = scaled (e1, -1.0), minusE2 = scaled (e2, -1.0), minusD = scaled (d, -1.0);
    tri (minusE1, { A, -1, 1 }, { A, -1, -1 }, { B, -1, -1 });
    tri (minusE1, { A, -1, 1 }, { B, -1, -1 }, { B, -1, 1 });
    tri (e1, { A, 1, 1 }, { B, 1, 1 }, { B, 1, -1 });
    tri (e1, { A, 1, 1 }, { B, 1, -1 }, { A, 1, -1 });
    tri (minusE2, { A, 1, -1 }, { B, 1, -1 }, { B, -1, -1 });
    tri (minusE2, { A, 1, -1 }, { B, -1, -1 }, { A, -1, -1 });
    tri (e2, { A, 1, 1 }, { A, -1, 1 }, { B, -1, 1 });
    tri (e2, { A, 1, 1 }, { B, -1, 1 }, { B, 1, 1 });
    tri (d, { B, 1, 1 }, { B, -1, 1 }, { B, -1, -1 });
    tri (d, { B, 1, 1 }, { B, -1, -1 }, { B, 1, -1 });
    tri (minusD, { A, 1, 1 }, { A, 1, -1 }, { A, -1, -1 });
    tri (minusD, { A, 1, 1 }, { A, -1, -1 }, { A, -1, 1 });
}

void addBox (HardwareBuild& mesh, const Vec3& half, const Vec3& centre, int material, double yaw)
{
    const double c = std::cos (yaw), s = std::sin (yaw);
    const auto turn = [c, s] (const Vec3& v) { return Vec3 { v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c }; };
    const auto place = [&] (const Vec3& v) { return add (centre, turn (v)); };
    const double corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int i = 0; i < 3; ++i)
        for (const double sign : { -1.0, 1.0 })
        {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            Vec3 q[4];
            for (int n = 0; n < 4; ++n)
            {
                Vec3 v {};
                v[static_cast<std::size_t> (i)] = sign * half[static_cast<std::size_t> (i)];
                v[static_cast<std::size_t> (j)] = corners[n][0] * half[static_cast<std::size_t> (j)];
                v[static_cast<std::size_t> (k)] = corners[n][1] * half[static_cast<std::size_t> (k)];
                q[n] = place (v);
            }
            Vec3 axis {};
            axis[static_cast<std::size_t> (i)] = sign;
            const Vec3 normal = turn (axis);
            if (sign > 0.0)
            {
                plainTriangle (mesh, q[0], q[1], q[2], normal, material);
                plainTriangle (mesh, q[0], q[2], q[3], normal, material);
            }
            else
            {
                plainTriangle (mesh, q[0], q[2], q[1], normal, material);
                plainTriangle (mesh, q[0], q[3], q[2], normal, material);
            }
        }
}

void addFrustum (HardwareBuild& mesh, const Vec3& base, int sides, double bottomRadius, double height, int material, double topRadius)
{
    const auto theta = [sides] (int k) { return twoPi * k / sides; };
    const auto bottom = [&] (int k) { return add (base, { bottomRadius * std::cos (theta (k)), 0.0, bottomRadius * std::sin (theta (k)) }); };
    const auto top = [&] (int k) { return add (base, { topRadius * std::cos (theta (k)), height, topRadius * std::sin (theta (k)) }); };
    const Vec3 apex = add (base, { 0.0, height, 0.0 });
    for (int k = 0; k < sides; ++k)
    {
        const int next = (k + 1) % sides;
        const double m = (theta (k) + theta (k + 1)) / 2.0;
        const Vec3 normal = normalised ({ height * std::cos (m), bottomRadius - topRadius, height * std::sin (m) });
        plainTriangle (mesh, bottom (k), top (next), bottom (next), normal, material);
        plainTriangle (mesh, bottom (k), top (k), top (next), normal, material);
        if (topRadius > 0.0)
            plainTriangle (mesh, top (k), apex, top (next), { 0.0, 1.0, 0.0 }, material);
    }
}

void addDish (HardwareBuild& mesh, const Vec3& centre, const Vec3& axis, int segments, double radius, double depth)
{
    const DishFrame f = dishFrame (axis);
    const auto point = [&] (int k, double s, double t) {
        const double a = twoPi * k / segments;
        return add (add (centre, scaled (f.n, t)), scaled (add (scaled (f.u, std::cos (a)), scaled (f.v, std::sin (a))), s));
    };
    for (int k = 0; k < segments; ++k)
    {
        const Vec3 m0 = point (k, radius / 2.0, depth / 4.0), m1 = point (k + 1, radius / 2.0, depth / 4.0);
        const Vec3 r0 = point (k, radius, depth), r1 = point (k + 1, radius, depth);
        facet (mesh, centre, m0, m1);
        facet (mesh, centre, m1, m0);
        facet (mesh, m0, r0, r1);
        facet (mesh, m0, r1, m1);
        facet (mesh, m0, r1, r0);
        facet (mesh, m0, m1, r1);
    }
}

void addDome (HardwareBuild& mesh, const Vec3& base, double radius, double height)
{
    const auto s = [] (int j) { return std::sqrt (1.0 - (j / 6.0) * (j / 6.0)); };
    for (int j = 0; j < 6; ++j)
        addFrustum (mesh, add (base, { 0.0, j * height / 6.0, 0.0 }), 16, radius * s (j), height / 6.0, fabric, radius * s (j + 1));
}

void addWheel (HardwareBuild& mesh, double x, double side)
{
    constexpr int segments = 14;
    constexpr double r = 0.55;
    const double z1 = 1.45 * side - 0.21, z2 = 1.45 * side + 0.21;
    const auto rim = [&] (int k, double z) {
        const double a = twoPi * k / segments;
        return Vec3 { x + r * std::cos (a), 0.55 + r * std::sin (a), z };
    };
    const Vec3 hub1 { x, 0.55, z1 }, hub2 { x, 0.55, z2 };
    for (int k = 0; k < segments; ++k)
    {
        const double m = twoPi * (k + 0.5) / segments;
        const Vec3 tread { std::cos (m), std::sin (m), 0.0 };
        plainTriangle (mesh, rim (k, z1), rim (k + 1, z1), rim (k + 1, z2), tread, black);
        plainTriangle (mesh, rim (k, z1), rim (k + 1, z2), rim (k, z2), tread, black);
        plainTriangle (mesh, hub1, rim (k + 1, z1), rim (k, z1), { 0.0, 0.0, -1.0 }, black);
        plainTriangle (mesh, hub2, rim (k, z2), rim (k + 1, z2), { 0.0, 0.0, 1.0 }, black);
    }
}

std::array<std::vector<float>, 10> hardwareMeshes()
{
    using Builder = HardwareBuild (*)();
    constexpr Builder builders[] = { mast, dish, module, lander, station, rover, base, tubebase, observatory, plant };
    std::array<std::vector<float>, 10> meshes;
    for (std::size_t kind = 0; kind < meshes.size(); ++kind)
    {
        const HardwareBuild built = builders[kind]();
        meshes[kind].assign (built.begin(), built.end());
    }
    return meshes;
}
} // namespace kestruneamp::quor
