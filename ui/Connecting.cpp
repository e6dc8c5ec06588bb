// The main window's side of connecting: Quick Connect and the Connect and Disconnect commands, on the
// tab in front or a new one.
#include "dialogs/quickconnect.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/sckaddr.h>
#include <wx/utils.h>

// The menu item and the toolbar button share one path, so a change to Quick Connect belongs in
// OnToolClick.
void Ombrel::OnMenuitem5Click(wxCommandEvent& event) { OnToolClick(event); }

void Ombrel::OnToolClick(wxCommandEvent&)
{
    auto* dialog = new QuickConnect(this, ID_QUICK_CONNECT_DIALOG, _("Quick Connect"), wxDefaultPosition,
                                    wxSize(400, 300),
                                    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // run.sh starts a private game beside the client and says where; a first start offers it.
    wxString localGame;
    // The address is split at its last colon, so a host that has colons itself stays whole:
    // "::1:4000" suggests host "::1" and port "4000". A value without a colon is ignored.
    if (wxGetEnv("OMBREL_LOCAL_GAME", &localGame) && localGame.Contains(":")) {
        dialog->SuggestAddress(localGame.BeforeLast(':'), localGame.AfterLast(':'));
    }
    wxIPV4address address;
    const bool accepted = dialog->ShowModal() == wxID_OK && dialog->getAddr(&address);
    // Read before Destroy, as the dialog's fields go with it. An empty host stands for a
    // connection without TLS.
    const wxString tlsHost = dialog->IsSecure() ? dialog->GetHost() : wxString();
    dialog->Destroy();
    if (accepted) ConnectToAddress(address, tlsHost);
}

bool Ombrel::ConnectToAddress(const wxIPV4address& address, const wxString& tlsHost)
{
    // No tab means nothing is connected and no game already open is touched.
    GamePanel* game = TabForNewConnection();
    if (!game) return false;
    GameTarget target;
    target.address = address;
    target.tlsHost = tlsHost;
    return Connect(*game, target, LoginScript());
}

// Unlike ConnectToAddress this stays on the tab in front, whose GamePanel::ConnectTo may still
// refuse to drop the game played there.
bool Ombrel::ConnectTo(const wxIPV4address& address, const wxString& tlsHost)
{
    GameTarget target;
    target.address = address;
    target.tlsHost = tlsHost;
    return Connect(*CurrentGame(), target, LoginScript());
}

// The list of recent games is refreshed only after the panel accepted the target.
bool Ombrel::Connect(GamePanel& game, const GameTarget& target, LoginScript login)
{
    if (!game.ConnectTo(target, std::move(login))) return false;
    ShowRecentGames();
    return true;
}

// This and the methods below use the tab in front without a null check, so one must exist when
// they are called.
bool Ombrel::IsConnected() const { return CurrentGame()->Game().IsConnected(); }

ReceivedHistory* Ombrel::GetMudOutput() { return &CurrentGame()->Game().History(); }

void Ombrel::OnDisconnectClick(wxCommandEvent&) { CurrentGame()->Disconnect(); }

void Ombrel::WriteNote(const wxString& note) { CurrentGame()->WriteNote(note); }

void Ombrel::SendCommand(const wxString& command) { CurrentGame()->Game().Wire().SendCommand(command); }
