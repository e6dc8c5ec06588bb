/*
 * Queues a press and a release for each character through XTest and flushes them to the display
 * server at the end.
 */
#include "tests/support/KeyBurst.h"

#include <wx/unix/utilsx11.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport {

void PressKeysAtOnce(const std::string& text)
{
    Display* display = static_cast<Display*>(wxGetX11Display());
    for (const char c : text) {
        // Letters and digits have key symbols equal to their character codes: 'a' is 0x61.
        const KeySym symbol = c == '\n' ? XK_Return : c == ' ' ? XK_space : static_cast<KeySym>(c);
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XFlush(display);
}

} // namespace testsupport
