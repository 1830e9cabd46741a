#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>

namespace kestruneamp::tallowby
{
// Four GL_TIME_ELAPSED queries used in turn to time a scene's frames without waiting for the GPU.
// GL thread only. `probe` gives `enabled` false (and no queries) when timer queries are not allowed
// or the GL does not offer them; the scene then times one frame in sixty on the CPU instead.
struct GpuTimerRing
{
    bool enabled = false;
    std::array<GLuint, 4> queries {};
    int next = 0;     // the query the next frame begins
    int inFlight = 0; // begun and not yet read, the oldest at next - inFlight

    void probe (bool allowed);

    // Reads the finished queries oldest first (each one's milliseconds to `noteMs`), then begins the
    // next query unless all four are still out; true when one was begun (the caller ends it).
    template <typename NoteMs>
    bool begin (NoteMs&& noteMs)
    {
        if (! enabled)
            return false;
        while (inFlight > 0)
        {
            GLuint64 nanoseconds = 0;
            if (! readOldest (nanoseconds))
                break;
            noteMs (static_cast<double> (nanoseconds) * 1e-6);
            --inFlight;
        }
        return beginNext();
    }

    void release();

private:
    bool readOldest (GLuint64& nanoseconds);
    bool beginNext();
};
} // namespace kestruneamp::tallowby
