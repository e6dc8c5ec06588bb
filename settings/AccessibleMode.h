#pragma once

class wxConfigBase;

// Accessible mode, for a player with a screen reader: new text is announced as it comes. The setting is
// "/Accessibility/AccessibleMode" (1 on, 0 off); while the player has not set it, it is on when the
// desktop says a screen reader runs.
bool AccessibleModeOn(const wxConfigBase& config, bool screenReaderRunning);
