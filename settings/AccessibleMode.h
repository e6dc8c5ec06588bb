#pragma once

class wxConfigBase;

// Accessible mode, for a player with a screen reader: new text is announced as it comes. The setting is
// "/Accessibility/AccessibleMode" (1 on, 0 off); while the player has not set it, it is on when the
// desktop says a screen reader runs.
bool AccessibleModeOn(const wxConfigBase& config, bool screenReaderRunning);
// The player's choice, kept only once it differs from what the desktop says (or was made before): a
// player who never chose keeps following the desktop.
void SetAccessibleMode(wxConfigBase& config, bool on, bool screenReaderRunning);
