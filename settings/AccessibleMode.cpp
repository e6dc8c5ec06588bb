/*
 * Keeps one setting whose default follows the screen reader.
 */
#include "settings/AccessibleMode.h"

#include <wx/config.h>

namespace {
const char* const kKey = "/Accessibility/AccessibleMode";
}

bool AccessibleModeOn(const wxConfigBase& config, bool screenReaderRunning)
{
    return config.ReadLong(kKey, screenReaderRunning ? 1 : 0) != 0;
}

void SetAccessibleMode(wxConfigBase& config, bool on, bool screenReaderRunning)
{
    // Once the key exists, each later choice is written, even one matching the desktop.
    if (on != screenReaderRunning || config.HasEntry(kKey)) config.Write(kKey, on ? 1L : 0L);
}
