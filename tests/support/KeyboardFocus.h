#pragma once

class wxWindow;

namespace testsupport {

// Gives the window the keyboard, as a click on its window would under a window manager: the display
// server's input focus goes to its top-level window (the virtual display has no window manager to do it,
// and keys typed before that are lost), and the window takes the focus within it. Runs the event loop until
// both have happened; false when they did not within the time.
bool GiveFocus(wxWindow* window, int timeoutMs = 5000);

} // namespace testsupport
