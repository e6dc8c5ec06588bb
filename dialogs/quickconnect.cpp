/*
 * Builds the Quick Connect dialog and turns typed host and port text into a wxIPV4address. The
 * text goes from OnOkClick through Resolve to ResolveAddress, which leaves the port to ParsePort;
 * the result lands in m_accepted, and m_isAccepted then tells getAddr that it may be used.
 * ParsePort and ResolveAddress are free functions, so other code can apply the same rules without
 * a dialog. The control pointers are null until CreateControls has run, so the getters and setters
 * need a created dialog. The settings store is found through the parent window; without one,
 * nothing is prefilled or saved.
 */
#include "dialogs/quickconnect.h"

#include "dialogs/SettingsOwner.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(QuickConnect, wxDialog);

wxBEGIN_EVENT_TABLE(QuickConnect, wxDialog)
    EVT_BUTTON(wxID_OK, QuickConnect::OnOkClick)
wxEND_EVENT_TABLE()

namespace {
const wxWindowID ID_HOST = 10016;
const wxWindowID ID_PORT = 10017;
const wxWindowID ID_SECURE = 10200;

void Tell(const wxString& message)
{
    wxMessageBox(message, "Message", wxOK | wxCENTRE);
}
} // namespace

// Leaves *port untouched when it returns false, so a caller must look at the result before using
// the number.
bool ParsePort(const wxString& text, unsigned short* port)
{
    if (text.empty()) return false;
    if (wxIsdigit(text[0])) {
        // Digits only: wx's own lookup would take "4000abc" as 4000 and wrap numbers past 65535.
        unsigned long value = 0;
        for (wxUniChar c : text) {
            // Also turns away digits of other scripts, which wxIsdigit may have let through above
            // and which the subtraction below would turn into a wrong number.
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            // Checked after each digit, so value never exceeds 655359 and cannot overflow however
            // long the text is. "70000" passes 7, 70, 700 and 7000 and is refused at 70000.
            if (value > 65535) return false;
        }
        // Refuses "0" and "000"; leading zeros before another digit are harmless, so "0023" gives
        // 23.
        if (value == 0) return false;
        *port = static_cast<unsigned short>(value);
        return true;
    }
    // Service names begin with a letter; anything else that wx would read as a number (" 4000", "+23")
    // is no port the player meant.
    if (!wxIsalpha(text[0]) || text[0] > 'z') return false;
    wxIPV4address lookup;
    if (!lookup.Service(text) || lookup.Service() == 0) return false;
    *port = lookup.Service();
    return true;
}

QuickConnect::QuickConnect()
{
    Init();
}

QuickConnect::QuickConnect(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    // Init has to come before Create: it sets the control pointers to null and would wipe out
    // those that CreateControls stores.
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool QuickConnect::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void QuickConnect::Init()
{
    m_host = nullptr;
    m_port = nullptr;
    m_secure = nullptr;
    m_config = nullptr;
    m_isAccepted = false;
}

void QuickConnect::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxGROW | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Host:")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_host = new wxTextCtrl(this, ID_HOST, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    grid->Add(m_host, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Port:")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_port = new wxTextCtrl(this, ID_PORT, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    grid->Add(m_port, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_secure = new wxCheckBox(this, ID_SECURE, _("Secure connection (TLS)"));
    top->Add(m_secure, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxGROW | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();

    // Kept for OnOkClick, which writes to the same store; null when the parent leads to none, and
    // the fields then start empty.
    m_config = FindSettingsStore(GetParent());
    if (m_config) {
        m_host->SetValue(m_config->Config().Read("/General/Server", wxString()));
        m_port->SetValue(m_config->Config().Read("/General/Port", wxString()));
        m_secure->SetValue(m_config->Config().Read("/General/Secure", "0") == "1");
    }
}

void QuickConnect::SuggestAddress(const wxString& host, const wxString& port)
{
    // Each field is judged on its own: with a saved host but no saved port, the host stays and
    // only the port is suggested.
    if (m_host->IsEmpty()) m_host->SetValue(host);
    if (m_port->IsEmpty()) m_port->SetValue(port);
}

wxString QuickConnect::GetHost() const
{
    return m_host->GetValue();
}

bool QuickConnect::IsSecure() const
{
    return m_secure->GetValue();
}

void QuickConnect::SetSecure(bool secure)
{
    m_secure->SetValue(secure);
}

bool ResolveAddress(const wxString& host, const wxString& port, wxIPV4address& address, wxString* problem)
{
    unsigned short number = 0;
    // The system's lookup would read such a name only up to a NUL, while the certificate would be checked
    // against all of it.
    if (std::any_of(host.begin(), host.end(), [](wxUniChar c) { return c < 0x20 || c == 0x7F; })) {
        *problem = _("A host name holds no control characters (such as a line end or a tab). Please check it.");
        return false;
    }
    // On success this has already stored the host in address, so a bad port further down leaves
    // address half filled. Callers may use it only after a true result.
    if (host.empty() || !address.Hostname(host)) {
        *problem = wxString::Format(_("The host \"%s\" could not be found. Please check its name."), host);
        return false;
    }
    if (!ParsePort(port, &number)) {
        *problem = wxString::Format(
            _("The port \"%s\" is neither a number from 1 to 65535 nor a known service name."), port);
        return false;
    }
    address.Service(number);
    return true;
}

bool QuickConnect::Resolve(wxIPV4address& address, wxString* problem) const
{
    return ResolveAddress(m_host->GetValue(), m_port->GetValue(), address, problem);
}

bool QuickConnect::getAddr(wxIPV4address* address) const
{
    // The accepted copy spares the caller a second name lookup, which could block or give a
    // different answer from the one OK checked.
    if (m_isAccepted) {
        *address = m_accepted;
        return true;
    }
    // ResolveAddress writes its message through the pointer without a null check, so a string is
    // needed even though nobody reads it.
    wxString ignored;
    return Resolve(*address, &ignored);
}

void QuickConnect::OnOkClick(wxCommandEvent&)
{
    if (m_host->IsEmpty()) {
        Tell(_("Please enter a host name."));
        return;
    }
    if (m_port->IsEmpty()) {
        Tell(_("Please enter a port."));
        return;
    }
    wxString problem;
    bool resolved;
    {
        // The inner block ends the busy cursor before Tell opens a message box.
        wxBusyCursor lookingUp;   // a name server may take a while to answer
        resolved = Resolve(m_accepted, &problem);
    }
    if (!resolved) {
        Tell(problem);
        return;
    }
    // Set only after a successful lookup; a failed one may have changed m_accepted, but getAddr
    // does not look at it while this is false.
    m_isAccepted = true;

    if (m_config && m_config->Config().Read("/General/QuickConnectSave", "0") == "1") {
        // The texts are saved as typed rather than as resolved, so a service name stays a name and
        // the host is looked up afresh next time.
        m_config->Config().Write("/General/Server", m_host->GetValue());
        m_config->Config().Write("/General/Port", m_port->GetValue());
        m_config->Config().Write("/General/Secure", m_secure->GetValue() ? "1" : "0");
        SaveSettingsOrReport(*m_config);
    }
    EndModal(wxID_OK);
}
