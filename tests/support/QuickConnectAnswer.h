#pragma once

#include "dialogs/quickconnect.h"
#include "tests/support/WxTestSupport.h"

#include <wx/testing.h>
#include <wx/textctrl.h>

namespace testsupport {

// Answers a Quick Connect dialog as a player would: types a host and port and presses OK.
class FillQuickConnect : public wxExpectModalBase<QuickConnect, FillQuickConnect>
{
public:
    FillQuickConnect(wxString host, wxString port) : m_host(std::move(host)), m_port(std::move(port)) {}

protected:
    int OnInvoked(QuickConnect* dialog) const override
    {
        FindById<wxTextCtrl>(dialog, 10016)->ChangeValue(m_host);
        FindById<wxTextCtrl>(dialog, 10017)->ChangeValue(m_port);
        return wxID_OK;
    }

private:
    wxString m_host, m_port;
};

} // namespace testsupport
