#include "DemoLoops.h"

namespace kestruneamp
{
const DemoLoopTable& demoLoops (bool bassChain)
{
    static const DemoLoopTable bass {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Quiet Harbour", "Deep Space is My Home", "Glass Steps" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "quiet-harbour.wav", "deep-space-is-my-home.wav", "glass-steps.wav" },
        "IdeaProjects/kestrune-amp/.private/loops/bass-clean",
    };
    static const DemoLoopTable other {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Eleven Light Years 3", "Eleven Light Years 4",
          "Deep Space Is My Home 1", "Deep Space Is My Home 2", "Tin Lantern", "Glass Steps", "Quiet Harbour" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "eleven-light-years-3.wav", "eleven-light-years-4.wav",
          "deep-space-is-my-home-1.wav", "deep-space-is-my-home-2.wav", "tin-lantern.wav", "glass-steps.wav", "quiet-harbour.wav" },
        "IdeaProjects/kestrune-amp/.private/loops",
    };
    return bassChain ? bass : other;
}
} // namespace kestruneamp
