#include "cabir/synth/CabParameters.h"

#include <algorithm>

namespace cabir::synth
{
KeyValues stackSections (const Table& table, const std::string& box, const Pair& pair)
{
    auto stacked = resolveInherit (table, box + " cap", 0);
    if (! pair.speaker.empty())
        layOver (stacked, resolveInherit (table, "speaker-" + pair.speaker, 0));
    if (! pair.cone.empty())
    {
        // Without a speaker of its own the pair changes the cone of the speaker the box comes with.
        auto speaker = pair.speaker;
        if (speaker.empty())
        {
            const auto named = stacked.find ("speaker_name");
            if (named != stacked.end())
                speaker = named->second;
        }
        layOver (stacked, resolveInherit (table, "speaker-" + speaker + "-" + pair.cone, 0));
    }
    if (! pair.room.empty())
        layOver (stacked, resolveInherit (table, "room-" + pair.room, 0));
    if (! pair.model.empty())
        layOver (stacked, resolveInherit (table, "mic-" + pair.model, 0));
    return stacked;
}

Cab makeCab (const Table& table, const std::string& box, const Pair& pair)
{
    const auto stacked = stackSections (table, box, pair);
    auto cab = readCabParameters (stacked);

    cab.sampleRate = 48000.0;
    cab.micX = pair.x;
    cab.micY = pair.y;
    cab.micDistanceM = pair.distance;
    cab.micTiltDeg = pair.angle;
    cab.hornPresent = cab.hornPresent && pair.horn;

    // The wall behind the box is heard only when switched on and no room is given; in a room it
    // becomes the room's back distance.
    if (pair.wall && cab.roomWidthM > 0.0)
        cab.roomBackM = cab.backWallM;
    if (! pair.wall || cab.roomWidthM > 0.0)
        cab.backWallM = 0.0;

    cab.hornLevelDb += pair.hornDb;

    switch (pair.back)
    {
        case 0:
        case 2:
        case 3:
            cab.ported = false;
            cab.openBack = pair.back != 0;
            cab.halfBack = pair.back == 3;
            break;
        case 1:
            if (cab.ported)
                break;
            cab.ported = true;
            cab.openBack = false;
            cab.portRear = false;
            // A box without a port of its own gets one near the bottom edge, tuned a little
            // under the driver's resonance.
            if (stacked.count ("equivalent_port_xy") == 0)
            {
                cab.portX = 0.0;
                cab.portY = 0.045 - cab.baffleHeightM / 2.0;
            }
            if (stacked.count ("fb_hz") == 0)
                cab.fbHz = std::clamp (0.85 * cab.tsFsHz, 35.0, 55.0);
            break;
        default:
            break;
    }
    return cab;
}
} // namespace cabir::synth
