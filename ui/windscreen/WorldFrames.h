#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestruneamp::tallowby
{
// Three slots handed round between one writer and one reader without a lock: the writer fills its
// slot and publishes it as the newest, going on in the one the reader gave back; the reader takes
// the newest when one came since its last take, giving back the slot it held. Neither ever waits,
// and neither touches the other's slot. Writer: writing, publish, reset (while no reader runs);
// reader: reading, take.
class SlotTriple
{
public:
    int writing() const noexcept { return written; }
    int reading() const noexcept { return read; }
    void publish() noexcept { written = middle.exchange (written | fresh, std::memory_order_acq_rel) & 3; }
    // A slot was published since the reader's last take (only the reader clears it).
    bool hasFresh() const noexcept { return (middle.load (std::memory_order_acquire) & fresh) != 0; }
    // True when the reader's slot is now the newest published one.
    bool take() noexcept
    {
        if (! hasFresh())
            return false;
        read = middle.exchange (read, std::memory_order_acq_rel) & 3;
        return true;
    }
    void reset() noexcept
    {
        written = 0;
        read = 2;
        middle = 1;
    }

private:
    static constexpr int fresh = 4; // beside the slot's index in `middle`: not taken yet
    int written = 0, read = 2;
    std::atomic<int> middle { 1 };
};

// The world's frames on their way to a hosted glass: three frame buffers, each over a texture of
// its own, of which the world draws into one, one holds the newest finished frame and the glass
// shows the third, handed round without a lock, so that neither side ever waits for the other and
// the world never draws into the texture the glass copies. The textures belong to the context the
// world draws in (its own, which shares them with the host's, or the host's itself); the glass
// reads them in the host's context.
//
// Each slot goes over with a GL fence, so that the two contexts' GL keeps their order on any driver:
// the world's, after its frame, which the glass's GL waits for before it reads the texture; and the
// glass's, after its last copy of the slot it gives back, which the world's GL waits for before it
// draws into (or makes anew) that texture. A world on a thread of its own also waits there for its
// own fence before it hands the frame over: the frame goes over finished, so the glass's wait never
// holds the host's GL thread (a software GL waits for a fence on the thread that asks, with the
// host's frame and perhaps the message thread waiting behind it).
//
// A world in a context apart, which shares nothing with the host's (a software GL's: see
// WorldContext), hands its frames over copied instead: it reads each finished frame into memory of
// its slot, and the glass uploads the one it takes into a texture of the host's context.
//
// Threads: the world's side (next, publish, release) runs on the thread the world draws on, with
// its context current; the glass's side (takeNewest) on the host's GL thread.
class WorldFrames
{
public:
    struct Frame
    {
        GLuint texture = 0;                    // shared with the host's context; drawn bottom row first
        const std::uint32_t* pixels = nullptr; // or copied: 0xAARRGGBB words, bottom row first
        int width = 0, height = 0;
    };

    WorldFrames() = default;
    WorldFrames (const WorldFrames&) = delete;
    WorldFrames& operator= (const WorldFrames&) = delete;

    // Frames go over copied (before either side uses the frames).
    void copyThrough() noexcept { copied = true; }

    // The frame buffer the world's next frame goes into, at the size (its texture made anew when the
    // size changed), once the glass's copies of it are done; 0 when the GL cannot make it.
    GLuint next (int width, int height);
    // The frame drawn into it is the newest. With `finished` (a context of the world's own, on its
    // own thread) once the GL has drawn all of it.
    void publish (bool finished);
    // Deletes the textures, frame buffers and fences and starts again with none; the glass shows
    // none of them any more (the host's context is closing, or the world's).
    void release();

    // The newest frame, when the world finished one since the last call; the glass keeps its
    // texture until it takes the next (a copied frame's pixels until this call's next one).
    std::optional<Frame> takeNewest() noexcept;

private:
    struct Slot
    {
        GLuint texture = 0, framebuffer = 0;
        GLsync fence = nullptr; // the side that handed the slot over: its GL's last use of it
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels; // a copied frame
    };
    static void waitFor (Slot& slot) noexcept;
    static void fence (Slot& slot) noexcept;

    std::array<Slot, 3> slots {}; // each owned by the side whose index names it
    SlotTriple handOver;          // the world's side writes, the glass's reads
    bool copied = false;
};
} // namespace kestruneamp::tallowby
