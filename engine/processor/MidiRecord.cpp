#include "MidiRecord.h"

#include <thread>

namespace kestruneamp
{
namespace
{
// A value taken in a later pass is newer than one taken before it.
void keepNewer (int& kept, int taken) noexcept
{
    if (taken >= 0)
        kept = taken;
}
} // namespace

MidiRecord::MidiRecord() noexcept
{
    programNumber.store (-1);
    for (auto& cc : controllers)
        cc.exchange (-1);
}

MidiRecord::Polled MidiRecord::takePolled() noexcept
{
    Polled taken;
    taken.controllers.fill (-1);
    for (;;)
    {
        // A pass that no callback's recording overlapped has taken every callback finished before
        // it whole; the passes before it took parts of callbacks that it completes.
        const auto before = recording.load();
        keepNewer (taken.program, takeProgram());
        for (int i = 0; i < polledControllers; ++i)
            keepNewer (taken.controllers[static_cast<std::size_t> (i)], takeController (firstPolledController + i));
        if ((before & 1u) == 0 && recording.load() == before)
            return taken;
        std::this_thread::yield(); // lets an audio thread that was stopped mid-callback finish it
    }
}
} // namespace kestruneamp
