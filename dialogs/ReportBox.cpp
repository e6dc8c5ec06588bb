/*
 * Fills a wxRichMessageDialog with the message and check box, and passes typedAhead on to
 * m_typedAhead.
 */
#include "dialogs/ReportBox.h"

#include <wx/intl.h>

ReportBox::ReportBox(wxWindow* parent, const wxString& message, KeysTypedAhead::Forward typedAhead)
    : wxRichMessageDialog(parent, message, "Message", wxOK | wxCENTRE), m_typedAhead(*this, std::move(typedAhead))
{
    ShowCheckBox(_("Do not show this again"));
}
