#include "ui/Announcer.h"

#include "output/OutputView.h"

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace {

// ATK's politeness for a notification that waits until the reader is done (ATK_LIVE_POLITE, which the
// ATK of older systems does not declare).
constexpr int kPolite = 1;

void Say(wxFrame* frame, const wxString& text)
{
    AtkObject* window = gtk_widget_get_accessible(frame->m_widget);
    if (!window) return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // "notification" carries a politeness; the older "announcement" is always polite.
    if (g_signal_lookup("notification", ATK_TYPE_OBJECT))
        g_signal_emit_by_name(window, "notification", utf8.data(), kPolite);
    else if (g_signal_lookup("announcement", ATK_TYPE_OBJECT))
        g_signal_emit_by_name(window, "announcement", utf8.data());
}

} // namespace

Announcer::Announcer(wxFrame* frame, wxStatusBar* statusBar, Voice& voice, Voice::Tell tell)
    : m_frame(frame), m_voice(voice), m_tell(std::move(tell)), m_pace(this)
{
    // The status bar's own role lets a screen reader find it (and read it on its key).
    if (AtkObject* bar = gtk_widget_get_accessible(statusBar->m_widget)) atk_object_set_role(bar, ATK_ROLE_STATUSBAR);
    // A sighted player needs no copy of the pane's text: the notice takes a single pixel.
    m_notice = new wxStaticText(statusBar, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1, 1), wxST_NO_AUTORESIZE);
    m_notice->Hide();
    if (AtkObject* notice = gtk_widget_get_accessible(m_notice->m_widget))
        atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
    Bind(wxEVT_TIMER, &Announcer::OnPace, this);
}

Announcer::~Announcer() = default;

bool Announcer::ScreenReaderRunning()
{
    // Without a session bus to hand, GLib would try to launch one: there is no desktop to ask then.
    const gchar* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") &&
        !(runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS)))
        return false;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "ScreenReaderEnabled"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool running = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
    return running;
}

void Announcer::SetEnabled(bool on)
{
    m_enabled = on;
    if (on) return;
    m_pace.Stop();
    m_burst.Take();
    m_notice->Hide();
}

void Announcer::NewText(const wxString& text, const OutputView* pane)
{
    if (!m_enabled || wxWindow::FindFocus() == pane) return;
    const int rows = pane->GetClientSize().y / std::max(pane->GetCharHeight(), 1);
    m_burst.SetMaxLines(static_cast<size_t>(std::max(rows, 1)));
    m_burst.Add(text);
    const wxLongLong wait = m_last + kGapMs - wxGetLocalTimeMillis();
    if (wait <= 0)
        Announce();
    else if (!m_pace.IsRunning())
        m_pace.StartOnce(static_cast<int>(wait.GetValue()));
}

void Announcer::OnPace(wxTimerEvent&) { Announce(); }

void Announcer::AnnounceNow(const wxString& text)
{
    if (m_enabled && !text.empty()) Speak(text);
}

void Announcer::Announce()
{
    const wxString text = m_burst.Take();
    if (text.empty()) return;
    Speak(text);
}

void Announcer::Speak(const wxString& text)
{
    m_last = wxGetLocalTimeMillis();
    if (m_ownVoice && m_voice.Speak(text, false, m_tell)) return;
    Say(m_frame, text);
    // A notification is spoken when it comes to show: shown again for each burst.
    m_notice->Hide();
    m_notice->SetLabelText(text);
    m_notice->Show();
}
