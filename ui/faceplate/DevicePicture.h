#pragma once

#include "capture/DeviceLibrary.h"

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// The device's photo: its rig's "picture" file read from the pack and decoded by the guarded
// picture decoder (WebP, or a PNG, JPEG or GIF of an admitted size). An invalid image when the
// rig names no picture or the file is missing, unreadable or refused. Message thread.
juce::Image devicePhoto (const device::DeviceLibrary::Pack& pack);
} // namespace kestruneamp
