#pragma once

#include "dialogs/KeysTypedAhead.h"

#include <wx/richmsgdlg.h>

// A message for the player about something the game asked for ("DO TERMINAL_TYPE"), titled "Message", with an
// OK button and a "Do not show this again" check box. It opens because of the game, not the player, so the
// keys of its first moments go to typedAhead (see KeysTypedAhead).
class ReportBox : public wxRichMessageDialog
{
public:
    ReportBox(wxWindow* parent, const wxString& message, KeysTypedAhead::Forward typedAhead);

    // Whether the player ticked "Do not show this again".
    bool DoNotShowAgain() const { return IsCheckBoxChecked(); }
    // Whether keys are the box's own by now.
    bool TakesKeys() const { return m_typedAhead.Passed(); }

private:
    KeysTypedAhead m_typedAhead;
};
