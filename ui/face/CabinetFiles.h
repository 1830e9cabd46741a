#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp
{
class AmpProcessor;
struct Product;
} // namespace kestruneamp

namespace kestruneamp::channels
{
class Channels;
}

namespace kestruneamp::face
{
// The folder a file chooser of the console starts in: the product's machine setting of that key
// when it names an existing folder, else the user's documents folder.
juce::File rememberedFolder (const Product& product, const juce::Identifier& key);

// The file side of the console's cabinet keys Save, Rename and Remove: where a saved copy goes
// and under which name, a copy that never loses the file it replaces, a rename inside the user's
// impulse-response folder that the channels' cabinet names follow, and a removal into the Trash.
// The console adds the dialogs around them. Message thread only (files are copied, renamed and
// moved synchronously).
class CabinetFiles
{
public:
    CabinetFiles (AmpProcessor& processor, channels::Channels& channels);

    // The user's impulse-response folder: "Bass IRs" for the bass chain, else "IRs".
    juce::File userFolder() const;

    // The folder a cabinet chooser starts in: the machine setting "cab_folder" when it names an
    // existing folder, else the user's documents folder.
    juce::File chooserFolder() const;
    // The file Save suggests for an entry: the product's name, "-IR-", the entry's name without
    // its numbering, its extension ("11-red-giant.wav" gives "<product>-IR-red-giant.wav").
    juce::File suggestedSaveFile (const juce::File& entry) const;
    // Records the chosen file's folder as "cab_folder".
    void rememberFolder (const juce::File& chosen) const;

    // Copies the source onto the target through a temporary file beside it that then takes the
    // target's place, so a failed copy leaves the old target whole; the source onto itself is
    // nothing to do. False when the copy failed.
    static bool copyOnto (const juce::File& source, const juce::File& target);

    // The file's index in the list, its path compared as the platform compares file names; -1
    // when absent.
    static int indexOf (const juce::StringArray& list, const juce::File& file);

    // Renames a user entry to the typed name (its extension kept) as one silent workspace change:
    // the channels' "cabinet" names and the stored user impulse response follow, and the list is
    // reloaded. False, with nothing changed, when the file is no user entry any more, the name is
    // empty or hidden, a file of that name exists or the move failed; true also for the same name.
    bool rename (const juce::File& file, const juce::String& typed);

    // Moves a user entry to the Trash and reloads the list; the index the entry had, or -1 when it
    // is no user entry, does not lie in the user's folder or would not move (the list then stays).
    int remove (const juce::File& file);

private:
    AmpProcessor& processor;
    channels::Channels& channels;
};
} // namespace kestruneamp::face
