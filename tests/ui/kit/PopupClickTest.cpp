#include "kit/PopupClick.h"

#include "SyntheticInput.h"

#include <gtest/gtest.h>

// A popup click is the right button, with any key, or the left button with the control key; the
// control key with another button, or no button, and the left button with another key, are not.
TEST (PopupClick, isTheRightButtonOrTheControlKeyWithTheLeftOne)
{
    using Keys = juce::ModifierKeys;
    const struct
    {
        const char* press;
        int flags;
        bool popup;
    } presses[] = {
        { "right", Keys::rightButtonModifier, true },
        { "shift+right", Keys::rightButtonModifier | Keys::shiftModifier, true },
        { "ctrl+right", Keys::rightButtonModifier | Keys::ctrlModifier, true },
        { "ctrl+left", Keys::leftButtonModifier | Keys::ctrlModifier, true },
        { "left", Keys::leftButtonModifier, false },
        { "middle", Keys::middleButtonModifier, false },
        { "ctrl+middle", Keys::middleButtonModifier | Keys::ctrlModifier, false },
        { "ctrl, no button", Keys::ctrlModifier, false },
        { "shift+left", Keys::leftButtonModifier | Keys::shiftModifier, false },
        { "alt+left", Keys::leftButtonModifier | Keys::altModifier, false },
    };
    juce::Component target;
    for (const auto& p : presses)
        EXPECT_EQ (kestruneamp::isPopupClick (kestrune::testing::mouseEventAt (target, {}, Keys (p.flags))), p.popup) << p.press;
}
