#pragma once

#include "dialogs/dialogbase.h"
#include "session/WorldList.h"

class wxCheckBox;
class wxTextCtrl;

// Asks for a game's name, host, port and whether to connect securely. OK keeps the dialog open, after
// telling the player, while the name is empty or taken by another game, the host is empty, or the port
// is no port (a number from 1 to 65535 or a known service name). The host is not looked up here: a game
// may be saved while its server is down or the network is away.
class WorldDialog : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(WorldDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10148,
        ID_NAME = 10149,
        ID_HOST = 10150,
        ID_PORT = 10151,
        ID_SECURE = 10152,
    };

    WorldDialog();
    // takenNames: the names of the other games.
    WorldDialog(wxWindow* parent, const wxString& caption, const World& world, wxArrayString takenNames);

    World GetWorld() const;

    void CreateControls() override;
    void OnOkClick(wxCommandEvent& event);

private:
    World m_world;
    wxArrayString m_takenNames;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_host = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxCheckBox* m_secure = nullptr;
};
