#pragma once

#include <optional>
#include <utility>

namespace kestruneamp
{
// What a view that follows moving sources on its own timer last asked a repaint of itself to show:
// the timer builds the record of what a paint would draw now (`Shown`, comparable) and repaints
// only when that differs, so a view whose sources rest asks for no paint. Behind a window every
// repaint costs a paint of all that lies under the view. Message thread.
template <typename Shown>
class AskedPicture
{
public:
    // True, keeping `now`, when it differs from what the last repaint was asked to show or when
    // none was asked yet; the caller then repaints.
    bool changesTo (Shown now)
    {
        if (asked && *asked == now)
            return false;
        asked = std::move (now);
        return true;
    }

private:
    std::optional<Shown> asked;
};
} // namespace kestruneamp
