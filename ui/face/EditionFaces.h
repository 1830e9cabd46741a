#pragma once

#include "FaceLayout.h"

// The plain constants the three console editions give their face records. The fields left at
// their defaults here (plates, legends, meters, faders, tuner, lamps, emblem, the switch row and
// its bar and words, and the Look's art, emblem drawing and MIDI text) each edition's editor fills
// from its own layout and art when it is built.
namespace kestruneamp::quor
{
face::Places facePlaces(); // edition B
face::Look faceLook();
} // namespace kestruneamp::quor

namespace kestruneamp::fathomel
{
face::Places facePlaces(); // edition C
face::Look faceLook();
} // namespace kestruneamp::fathomel

namespace kestruneamp::cindral
{
face::Places facePlaces(); // edition D
face::Look faceLook();
} // namespace kestruneamp::cindral
