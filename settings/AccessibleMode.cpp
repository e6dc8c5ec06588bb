#include "settings/AccessibleMode.h"

#include <wx/config.h>

bool AccessibleModeOn(const wxConfigBase& config, bool screenReaderRunning)
{
    return config.ReadLong("/Accessibility/AccessibleMode", screenReaderRunning ? 1 : 0) != 0;
}
