#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <memory>

namespace kestruneamp
{
// The impulse-response files that travel inside the saved state: a user's file or a rendered
// cabinet, stored under a key computed from their content, so that a project opens with the same
// cabinet on another machine. The state names a file by its key alone ("cab_ir_user"); the key is
// therefore part of the saved-state format and must never change.
//
// Entries are only ever added: stored bytes never change or go away while the table lives, so a
// pointer from find stays valid and the bytes are read without the lock. Any thread; the lock
// keeps the map whole.
class EmbeddedIrs
{
public:
    // The largest file the table takes (8 MiB); the state restore and the user-file loader use
    // the same limit.
    static constexpr std::size_t maxBytes = 8388608;

    // The 64-bit FNV-1a hash of the bytes as 16 lower-case hex digits, "-", the byte count in
    // decimal: "e71fa2190541574b-3" for the bytes abc.
    static juce::String keyOf (const void* data, std::size_t size);
    static juce::String keyOf (const juce::MemoryBlock& bytes) { return keyOf (bytes.getData(), bytes.getSize()); }

    // Stores 1 to maxBytes bytes under their key (bytes already stored under it stay) and returns
    // the key; empty text, with nothing stored, for an empty or larger block.
    juce::String add (juce::MemoryBlock bytes);

    // The bytes stored under key, or null.
    const juce::MemoryBlock* find (const juce::String& key) const;

    std::size_t size() const;

private:
    mutable juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<const juce::MemoryBlock>> blobs; // under lock
};
} // namespace kestruneamp
