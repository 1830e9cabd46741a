#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kestruneamp
{
struct Product;
}

// Machine preference cells: one machine setting of one product held in memory. A cell is read
// from the product's settings store on its first call, converted and snapped to the values the
// user interface offers, and kept for the life of the process; the returned pointer never changes
// for a product and is never null. Writers store through the pointer first, then persist the
// stored form with SettingsStore::set.
//
// The tuner cells are message-thread values. The hum cells are read while preparing for playback
// and the view-lit flag on the audio thread while the message thread may toggle it: those are
// atomics.
namespace kestruneamp::prefs
{
int* tunerDisplay (const Product& product);     // 0 "Needle", 1 "Strobe", 2 "Poly", 3 "Auto"
int* tunerTuning (const Product& product);      // row in the whole tunings table
int* tunerReferenceHz (const Product& product); // Hz
int* tunerFloorDb (const Product& product);     // dBFS

std::atomic<int>* humMains (const Product& product);  // 0 off, 1 50 Hz, 2 60 Hz, 3 auto
std::atomic<int>* humLastOn (const Product& product); // 1 50 Hz, 2 60 Hz, 3 auto; never 0
std::atomic<bool>* viewLitByGuitar (const Product& product);
std::atomic<float>* humWidthPlaying (const Product& product); // Hz
std::atomic<float>* humWidthQuiet (const Product& product);   // Hz
std::atomic<float>* humUpTo (const Product& product);         // Hz

// The cells a processor keeps references to, taken for its product at its construction in this
// order: the five hum cells, read when it prepares for playback, and the view-lit flag, read by
// its render chain on the audio thread.
struct ProcessorCells
{
    std::atomic<int>* humMains = nullptr;
    std::atomic<int>* humLastOn = nullptr;
    std::atomic<bool>* viewLitByGuitar = nullptr;
    std::atomic<float>* humWidthPlaying = nullptr;
    std::atomic<float>* humWidthQuiet = nullptr;
    std::atomic<float>* humUpTo = nullptr;

    static ProcessorCells of (const Product& product);
};

// Selects the tuning with this id among the product's tunings (the first of them when none has
// the id), stores its row in the tuning cell and persists the row's own id.
void setTuning (const Product& product, const juce::String& id);

// The nearest value the user interface offers; a tie and a value that is not a number give the
// lower (first met) candidate. Writers snap before they store.
int snapTunerReferenceHz (int hz) noexcept;
int snapTunerFloorDb (int db) noexcept;
float snapHumWidthPlaying (float hz) noexcept;
float snapHumWidthQuiet (float hz) noexcept;
float snapHumUpTo (float hz) noexcept;
} // namespace kestruneamp::prefs
