#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// Writing a settings file, and saying so when it could not be written. A settings file that cannot
// be written (a read-only or full disk, a folder that cannot be made, a lock another process keeps)
// loses what changed at the program's end: the running program keeps the new values, and the user
// is told once, on standard error and in an editor's window, which file and why.
namespace wendmark::appkit
{
// Replaces the file's content with what `write` puts out, through a temporary file beside it that
// then takes the file's place, so that a failed write leaves the old file whole; its folder is made
// first when it is missing. The result's error says why a write failed, in the system's words ("No
// space left on device", "Read-only file system"). Any thread; no lock of its own.
juce::Result writeSettingsFile (const juce::File& file, const std::function<void (juce::OutputStream&)>& write);

// A settings file that could not be written: the product whose file it is, the file and why.
struct UnsavedSettings
{
    juce::String product;
    juce::File file;
    juce::String reason;
};

// The line standard error gets: the product, the file, why, and what becomes of the change.
juce::String unsavedLine (const UnsavedSettings& unsaved);

// A write of a settings file failed. The first failure of a file (and its first after a write of it
// succeeded) says so in one line on standard error and leaves a notice for an editor's window
// (takeUnsavedNotice); the failures that follow it say nothing more. Any thread.
void reportUnsaved (const UnsavedSettings& unsaved);
// A write of the file succeeded: its next failure is said again. Any thread.
void reportSaved (const juce::File& file);
// The notice of the failure said last, for the first editor that asks; nothing once it is taken,
// until another failure is said. Any thread.
std::optional<UnsavedSettings> takeUnsavedNotice();
} // namespace wendmark::appkit
