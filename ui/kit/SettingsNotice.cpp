#include "SettingsNotice.h"

namespace kestruneamp
{
SettingsNotice::SettingsNotice (Show toShow) : show (std::move (toShow))
{
    startTimerHz (4);
}

SettingsNotice::~SettingsNotice()
{
    stopTimer();
}

void SettingsNotice::look()
{
    if (auto unsaved = wendmark::appkit::takeUnsavedNotice(); unsaved.has_value() && show)
        show (title(), message (*unsaved));
}

juce::String SettingsNotice::title()
{
    return "Settings not saved";
}

juce::String SettingsNotice::message (const wendmark::appkit::UnsavedSettings& unsaved)
{
    auto reason = unsaved.reason;
    reason = reason.substring (0, 1).toUpperCase() + reason.substring (1);
    return unsaved.file.getFullPathName() + "\n\n" + reason + ".\n\nWhat you changed holds until the program ends, and is lost then.";
}
} // namespace kestruneamp
