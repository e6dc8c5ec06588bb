/*
 * Moves the keyboard focus in two steps, the display server's to the top-level window and then the
 * toolkit's to the window inside it, running the event loop before and after.
 */
#include "tests/support/KeyboardFocus.h"

#include "tests/support/WxTestSupport.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace testsupport {

bool GiveFocus(wxWindow* window, int timeoutMs)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top) return false;
    GtkWidget* widget = static_cast<GtkWidget*>(top->GetHandle());
    // The display server takes the focus only for a window it shows.
    if (!WaitUntil([widget] { return gtk_widget_get_window(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget)); },
                   timeoutMs))
        return false;
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdkWindow));
    XSetInputFocus(display, GDK_WINDOW_XID(gdkWindow), RevertToParent, CurrentTime);
    XFlush(display);
    window->SetFocus();
    // Focus changes arrive as events, so both are polled; this wait has its own timeoutMs, so the
    // call may take twice that.
    return WaitUntil(
        [widget, window] {
            return gtk_window_has_toplevel_focus(GTK_WINDOW(widget)) && wxWindow::FindFocus() == window;
        },
        timeoutMs);
}

} // namespace testsupport
