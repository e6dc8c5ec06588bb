#pragma once

#include "dialogs/quickconnect.h"
#include "tests/support/WxTestSupport.h"

#include <wx/checkbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace testsupport {

// Answers a Quick Connect dialog as a player would: types a host and port, ticks "Secure connection
// (TLS)" or not, and presses OK.
class FillQuickConnect : public wxExpectModalBase<QuickConnect, FillQuickConnect>
{
public:
    FillQuickConnect(wxString host, wxString port, bool secure = false)
        : m_host(std::move(host)), m_port(std::move(port)), m_secure(secure)
    {
    }

protected:
    int OnInvoked(QuickConnect* dialog) const override
    {
        FindById<wxTextCtrl>(dialog, 10016)->ChangeValue(m_host);
        FindById<wxTextCtrl>(dialog, 10017)->ChangeValue(m_port);
        FindById<wxCheckBox>(dialog, 10200)->SetValue(m_secure);
        return wxID_OK;
    }

private:
    wxString m_host, m_port;
    bool m_secure;
};

} // namespace testsupport
