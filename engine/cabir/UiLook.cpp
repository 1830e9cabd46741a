#include "cabir/UiLook.h"

namespace cabir::ui
{
Look& Look::get()
{
    static Look look;
    return look;
}
} // namespace cabir::ui
