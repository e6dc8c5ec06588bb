#pragma once

#include "dialogs/dialogbase.h"

#include <wx/sckaddr.h>

class SettingsStore;
class wxCheckBox;
class wxTextCtrl;

// Asks for the host and port of a game server.
//
// The fields start with the last saved host and port ("/General/Server", "/General/Port"). OK checks what
// was typed before the dialog closes, and keeps it open with the text as typed, after telling the player:
// - an empty host or port;
// - a host that cannot be resolved to an IPv4 address;
// - a port that is neither a number from 1 to 65535 nor a known TCP service name.
// "Secure connection (TLS)" asks for TLS; it is saved with them under "/General/Secure".
// Accepted values are saved when "Save QuickConnect settings" is on as Preferences shows it
// ("/General/QuickConnectSave" absent or not 0, see PreferenceValues); a save that fails is reported,
// and the dialog still closes with wxID_OK, since the address itself is good.
//
// What the caller can rely on: after ShowModal() returned wxID_OK, getAddr fills the address with the
// host already resolved and a valid port, without resolving again, and returns true.
class QuickConnect : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(QuickConnect);
    wxDECLARE_EVENT_TABLE();

public:
    QuickConnect();
    QuickConnect(wxWindow* parent, wxWindowID id = 10003, const wxString& caption = _("Quick Connect"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                 long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10003, const wxString& caption = _("Quick Connect"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    void OnOkClick(wxCommandEvent& event);

    // Fills address from the fields. After OK it copies the address that OK checked; otherwise it checks
    // the fields now, without telling the player, and returns false when they do not give an address.
    bool getAddr(wxIPV4address* address) const;

    // The host as typed, which a secure connection's certificate must name.
    wxString GetHost() const;
    bool IsSecure() const;
    void SetSecure(bool secure);

    // Puts a host and port into fields that no saved value filled (a suggestion for a first start).
    void SuggestAddress(const wxString& host, const wxString& port);

private:
    // Resolves the fields into address; on failure returns the message for the player.
    bool Resolve(wxIPV4address& address, wxString* problem) const;

    wxTextCtrl* m_host;
    wxTextCtrl* m_port;
    wxCheckBox* m_secure;
    SettingsStore* m_config;
    wxIPV4address m_accepted;
    bool m_isAccepted;
};

// Whether text names a TCP port: a decimal number from 1 to 65535 or a service name the system knows.
// The number is stored into *port when it does.
bool ParsePort(const wxString& text, unsigned short* port);

// Resolves a host and port as Quick Connect does; on failure returns false with the message for the player.
bool ResolveAddress(const wxString& host, const wxString& port, wxIPV4address& address, wxString* problem);
