#include "SettingsKeys.h"

namespace kestruneamp::prefs
{
const SettingsKeyTable& settingsKeyTable()
{
    static const SettingsKeyTable table;
    return table;
}
} // namespace kestruneamp::prefs
