#pragma once

#include "cabir/State.h"
#include "cabir/synth/Cab.h"
#include "cabir/synth/Table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cabir::synth
{
// The cabinet render's cache: the last model output of each of the two microphones, keyed by
// everything that shapes the model's input, so that a render which changes only the mixing or
// the EQ runs no model, and moving one microphone runs it once. Slot A holds the first (or only)
// rendered microphone, slot B the second. One per processor; used only by its synthesis worker,
// so it has no lock.
class PairRenderer
{
public:
    enum class Slot
    {
        a,
        b
    };

    // The physical model a slot runs on a miss; tests put a stand-in here.
    using Model = std::function<std::vector<double> (const Cab& cab, std::uint32_t n)>;

    // Empty: the physical model (render).
    explicit PairRenderer (Model model = {});

    // Makes the table the slots' table; a different one than before empties both slots.
    void useTable (const Table& table);

    // The slot's response when its key is this key, byte for byte; otherwise runs the model on
    // the record, keeps key and response in the slot and gives them.
    const std::vector<double>& cachedRender (Slot slot, const std::string& key, const Cab& cab, std::uint32_t n);

    // Both microphones of a two-microphone render: when both slots miss, microphone b runs on a
    // thread of its own while this thread runs microphone a; a single miss runs here. The model's
    // exceptions come out here.
    struct Responses
    {
        const std::vector<double>& a;
        const std::vector<double>& b;
    };
    Responses mixed (const std::string& keyA, const Cab& cabA, const std::string& keyB, const Cab& cabB,
                     std::uint32_t n);

    // Forgets both slots' responses (the table stays).
    void clear();

    // How many times the model ran since construction.
    std::int64_t modelRuns() const noexcept { return runs; }

private:
    Model model;
    std::string keyA;
    std::vector<double> irA;
    std::string keyB;
    std::vector<double> irB;
    const Table* table = nullptr;
    std::int64_t runs = 0;

    std::vector<double> runModel (const Cab& cab, std::uint32_t n) const;
};

// The key of one microphone's model output: the box, the pair's microphone, speaker, wall, cone
// and room, then its place, horn, angle, horn level, back, the start time, n and the rate, the
// numbers printed the same way whatever the process's locale, however long the names.
std::string cacheKey (const cabir::State& state, const Pair& pair, std::uint32_t n, double startS);

// When sound from the nearest point of any driver's cone reaches the microphone, seconds after
// it leaves the drivers (cones as straight cones, sampled on seven rings of sixteen points); 0
// without drivers.
double earliestArrivalS (const Cab& cab);
} // namespace cabir::synth
