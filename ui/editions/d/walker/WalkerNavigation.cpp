// The walker's obstacle steering: a clearance search over 72 headings 5 degrees apart, measured
// straight ahead and along the arc the walker would really walk while turning, smoothed across
// neighbouring headings and scored against turning away from the wanted heading and from last
// frame's choice. Everything runs in the arrays the world sized once.
#include "editions/d/walker/WalkerWorld.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestruneamp::cindral
{
namespace
{
constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180.0;
constexpr double candidateStep = 5.0 * degree;
constexpr double obstacleReach = 84.0; // metres around the walker whose mushrooms count
constexpr double coarseCell = 8.0;     // the obstacle list is rebuilt when the walker leaves one
constexpr double maxTurnRate = 40.0 * degree;
constexpr std::uint8_t hardShrunk = 1, softShrunk = 2;

double reduceTurn (double angle)
{
    const double full = 2.0 * pi;
    return angle - full * std::floor (angle / full);
}

// The angle (along the turning circle, from the walker) at which the walker's path first comes
// within rho of an obstacle c metres from the circle's centre at angle phi; infinity when never.
double contactAngle (double c, double turnRadius, double phi, double rho)
{
    if (rho <= 0.0)
        return std::numeric_limits<double>::infinity();
    double k = 0.0;
    if (c < 1e-12)
        k = turnRadius * turnRadius > rho * rho ? 1.0 : -1.0;
    else
        k = (c * c + turnRadius * turnRadius - rho * rho) / (2.0 * turnRadius * c);
    if (k >= 1.0)
        return std::numeric_limits<double>::infinity();
    const double beta = k <= -1.0 ? pi : std::acos (k);
    return reduceTurn (phi - beta);
}
} // namespace

void WalkerWorld::rebuildMushroomObstacles (int cellX, int cellZ)
{
    auto& o = obstacles;
    o.count = 0;
    Mushroom m;
    for (int layer = 1; layer <= 2; ++layer)
    {
        const double cell = mushroomLayers[static_cast<std::size_t> (layer)].cellSize;
        const int reachCells = static_cast<int> (std::ceil (obstacleReach / cell));
        const int cx = static_cast<int> (std::floor (walkerX / cell)), cz = static_cast<int> (std::floor (walkerZ / cell));
        for (int z = cz - reachCells; z <= cz + reachCells; ++z)
            for (int x = cx - reachCells; x <= cx + reachCells; ++x)
            {
                if (o.count >= Obstacles::capacity || ! mushroomAt (layer, x, z, m))
                    continue;
                // A cap hanging in the cockpit's band is wider than its stem's circle.
                const auto& cap = capShape (m.shape);
                const bool capInCockpit = (cap.top.front().height + cap.heightFactor) * m.size < 8.1
                                          && (cap.top.back().height + cap.heightFactor) * m.size > 5.1;
                const double give = capInCockpit ? 1.05 * m.capRadius + 0.5 + m.size * std::abs (m.lean) * cap.heightFactor * cap.heightFactor : 0.0;
                const auto i = static_cast<std::size_t> (o.count++);
                o.x[i] = m.x;
                o.z[i] = m.z;
                o.radius[i] = std::max (m.collisionRadius, give);
                o.give[i] = give;
                o.squeezable[i] = layer == 1 ? 1.0 : 0.0;
            }
    }
    o.mushrooms = o.count;
    o.cellX = cellX;
    o.cellZ = cellZ;
    o.valid = true;
}

void WalkerWorld::measureNear (double referenceX, double referenceZ, bool withTouching)
{
    auto& o = obstacles;
    o.touchingCount = 0;
    for (int n = 0; n < o.nearCount; ++n)
    {
        const auto e = static_cast<std::size_t> (n);
        const auto i = static_cast<std::size_t> (o.near[e]);
        const bool mushroom = static_cast<int> (i) < o.mushrooms;
        o.dx[e] = o.x[i] - referenceX;
        o.dz[e] = o.z[i] - referenceZ;
        o.distance2[e] = o.dx[e] * o.dx[e] + o.dz[e] * o.dz[e];
        const double distance = std::sqrt (o.distance2[e]);

        const double s = squeeze * o.squeezable[i];
        const double h = o.radius[i] - s;
        const double soft = std::max (h + 0.8, o.give[i] - s);
        o.shrunk[e] = 0;
        o.hard[e] = 0.0;
        if (mushroom)
        {
            o.hard[e] = h;
            if (distance < h)
            {
                o.hard[e] = distance - 1e-6;
                o.shrunk[e] |= hardShrunk;
            }
        }
        if (distance > soft)
        {
            o.soft[e] = soft;
        }
        else
        {
            o.soft[e] = std::min (distance, h) - 1e-6;
            o.shrunk[e] |= softShrunk;
        }
        if (withTouching && mushroom && distance < o.hard[e] + 0.02)
            o.touching[static_cast<std::size_t> (o.touchingCount++)] = n;
    }
}

Clearance WalkerWorld::clearanceAlong (double absoluteHeading, double range) const
{
    const auto& o = obstacles;
    double dirX = tallowby::sin (absoluteHeading), dirZ = -tallowby::cos (absoluteHeading);
    double scale = 1.0;

    // Slide along the stems the reference point touches: the part of the way into them is removed.
    const auto outward = [&] (int t, double& fx, double& fz) {
        const auto e = static_cast<std::size_t> (o.touching[static_cast<std::size_t> (t)]);
        const double distance = std::sqrt (o.distance2[e]);
        if (distance <= 0.0)
            return false;
        fx = -o.dx[e] / distance;
        fz = -o.dz[e] / distance;
        return true;
    };
    for (int t = 0; t < o.touchingCount; ++t)
    {
        double fx = 0.0, fz = 0.0;
        if (! outward (t, fx, fz))
            continue;
        const double into = dirX * fx + dirZ * fz;
        if (into < -0.001)
        {
            dirX -= into * fx;
            dirZ -= into * fz;
            const double length = std::sqrt (dirX * dirX + dirZ * dirZ);
            scale *= length;
            if (length < 0.001)
                return {};
            dirX /= length;
            dirZ /= length;
        }
    }
    for (int t = 0; t < o.touchingCount; ++t)
    {
        double fx = 0.0, fz = 0.0;
        if (outward (t, fx, fz) && dirX * fx + dirZ * fz < -0.001)
            return {};
    }

    Clearance free { range, range };
    for (int n = 0; n < o.nearCount; ++n)
    {
        const auto e = static_cast<std::size_t> (n);
        const double g = o.dx[e] * dirX + o.dz[e] * dirZ;
        if (g <= 0.0)
            continue;
        const double side2 = o.distance2[e] - g * g;
        const double soft = o.soft[e], hard = o.hard[e];
        if (soft > 0.0 && free.soft > g - soft && side2 < soft * soft)
            free.soft = std::min (free.soft, std::max (0.0, g - std::sqrt (soft * soft - side2)));
        if (hard > 0.0 && side2 < hard * hard)
            free.hard = std::min (free.hard, std::max (0.0, g - std::sqrt (hard * hard - side2)));
    }
    return { free.hard * scale, free.soft * scale };
}

TurnArc WalkerWorld::turnArcs (double turnRadius, int side) const
{
    const auto& o = obstacles;
    const double sinH = tallowby::sin (heading), cosH = tallowby::cos (heading);
    const double centreX = walkerX + side * turnRadius * cosH, centreZ = walkerZ + side * turnRadius * sinH;
    // The circle's frame: u1 from the centre to the walker, u2 the walker's forward direction.
    const double u1x = -side * cosH, u1z = -side * sinH;
    const double u2x = sinH, u2z = -cosH;
    const double reduction = std::min (2.0 * turnRadius, 0.25) - 1e-6;

    TurnArc arc { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    for (int n = 0; n < o.nearCount; ++n)
    {
        const auto e = static_cast<std::size_t> (n);
        const auto i = static_cast<std::size_t> (o.near[e]);
        const double ox = o.x[i] - centreX, oz = o.z[i] - centreZ;
        const double c = std::sqrt (ox * ox + oz * oz);
        const double phi = reduceTurn (tallowby::atan2 (ox * u2x + oz * u2z, ox * u1x + oz * u1z));
        if (static_cast<int> (i) < o.mushrooms)
        {
            const double rho = o.hard[e] - ((o.shrunk[e] & hardShrunk) != 0 ? reduction : 0.0);
            arc.hard = std::min (arc.hard, contactAngle (c, turnRadius, phi, rho));
        }
        const double rho = o.soft[e] - ((o.shrunk[e] & softShrunk) != 0 ? reduction : 0.0);
        arc.soft = std::min (arc.soft, contactAngle (c, turnRadius, phi, rho));
    }
    return arc;
}

double WalkerWorld::chooseHeading (double wantedTurn, double weight)
{
    auto& o = obstacles;
    const double walkSpeed = gaits[static_cast<std::size_t> (gaitIndex (gear))].stride * cadence;
    const double lookahead = std::clamp (4.0 * walkSpeed, 25.0, 70.0);

    const int cellX = static_cast<int> (std::floor (walkerX / coarseCell)), cellZ = static_cast<int> (std::floor (walkerZ / coarseCell));
    if (! o.valid || cellX != o.cellX || cellZ != o.cellZ)
        rebuildMushroomObstacles (cellX, cellZ);

    // The turn marks live behind the mushrooms, shrinking to nothing over 180 s.
    o.count = o.mushrooms;
    for (const auto& mark : turnMarks)
    {
        const double radius = 12.0 * (1.0 - (time - mark.time) / 180.0);
        if (radius <= 0.0 || o.count >= Obstacles::capacity)
            continue;
        const auto i = static_cast<std::size_t> (o.count++);
        o.x[i] = mark.x;
        o.z[i] = mark.z;
        o.radius[i] = radius;
        o.give[i] = 0.0;
        o.squeezable[i] = 0.0;
    }

    o.nearCount = 0;
    for (int i = 0; i < o.count; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        const double dx = o.x[k] - walkerX, dz = o.z[k] - walkerZ;
        const double reach = o.radius[k] + lookahead + 0.8;
        if (dx * dx + dz * dz < reach * reach)
            o.near[static_cast<std::size_t> (o.nearCount++)] = i;
    }
    measureNear (walkerX, walkerZ, true);

    const double turnRadius = std::max (measuredSpeed / maxTurnRate, 0.05);
    o.right = turnArcs (turnRadius, 1);
    o.left = turnArcs (turnRadius, -1);

    constexpr int candidates = Obstacles::candidates;
    constexpr int middle = candidates / 2 - 1; // candidate 35 is the wanted turn
    const auto offsetOf = [&] (int k) { return wrapAngle (wantedTurn + (k - middle) * candidateStep); };

    // Straight from where the walker stands (counted half: it cannot turn on the spot) ...
    for (int k = 0; k < candidates; ++k)
    {
        const auto clear = clearanceAlong (heading + offsetOf (k), lookahead);
        o.hardAt[static_cast<std::size_t> (k)] = 0.5 * clear.hard;
        o.softAt[static_cast<std::size_t> (k)] = 0.5 * clear.soft;
    }

    // ... and along the arc it would walk to face that way, then straight on.
    const double sinH = tallowby::sin (heading), cosH = tallowby::cos (heading);
    for (int k = 0; k < candidates; ++k)
    {
        const double offset = offsetOf (k);
        const double angle = std::abs (offset);
        const double sign = offset >= 0.0 ? 1.0 : -1.0;
        const auto& arc = offset >= 0.0 ? o.right : o.left;
        const bool fitsHard = angle <= arc.hard, fitsSoft = angle <= arc.soft;
        double hardValue = turnRadius * std::min (angle, arc.hard);
        double softValue = turnRadius * std::min (angle, arc.soft);
        const double arcLength = turnRadius * angle;
        if ((fitsHard || fitsSoft) && arcLength < lookahead)
        {
            const double ahead = turnRadius * tallowby::sin (angle), aside = sign * turnRadius * (1.0 - tallowby::cos (angle));
            measureNear (walkerX + ahead * sinH + aside * cosH, walkerZ - ahead * cosH + aside * sinH, false);
            const auto after = clearanceAlong (heading + offset, lookahead - arcLength);
            if (fitsHard)
                hardValue = arcLength + after.hard;
            if (fitsSoft)
                softValue = arcLength + after.soft;
        }
        auto& a = o.hardAt[static_cast<std::size_t> (k)];
        auto& b = o.softAt[static_cast<std::size_t> (k)];
        a = std::min (lookahead, std::max (a, hardValue));
        b = std::min (lookahead, std::max (b, softValue));
    }

    double largest = 0.0;
    for (int k = 0; k < candidates; ++k)
    {
        const auto at = [&] (int j) { return o.softAt[static_cast<std::size_t> ((j + candidates) % candidates)]; };
        const double score = 0.5 * std::min ({ at (k - 1), at (k), at (k + 1) }) + 0.5 * o.hardAt[static_cast<std::size_t> (k)];
        o.score[static_cast<std::size_t> (k)] = score;
        largest = std::max (largest, score);
    }
    const double norm = std::max (1.0, largest);

    // Offsets 0, +1, -1, +2, -2, ..., +35, -35, +36: ties go to the smaller turn, right first.
    int bestOffset = 0;
    double bestValue = -std::numeric_limits<double>::infinity();
    for (int n = 0; n < candidates; ++n)
    {
        const int m = n == 0 ? 0 : (n % 2 == 1 ? (n + 1) / 2 : -n / 2);
        const double turn = m * candidateStep;
        const double value = o.score[static_cast<std::size_t> (m + middle)] / norm - std::abs (turn) * weight / pi
                             - 0.15 * std::abs (wrapAngle (heading + wantedTurn + turn - chosenHeading)) / pi;
        if (value > bestValue)
        {
            bestValue = value;
            bestOffset = m;
        }
    }

    const double chosen = wrapAngle (wantedTurn + bestOffset * candidateStep);
    chosenHeading = heading + chosen;
    const double c = std::clamp ((o.score[static_cast<std::size_t> (bestOffset + middle)] / std::max (2.0 * walkSpeed, 0.001) - 0.25) / 0.75, 0.0, 1.0);
    strideScale = 0.35 + 0.65 * smoothstepOf (c);
    return chosen;
}
} // namespace kestruneamp::cindral
