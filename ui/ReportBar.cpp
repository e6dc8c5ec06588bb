/*
 * Shows one message at a time in a panel and keeps later ones in a queue, first in, first out.
 * Report shows a message or queues it; both buttons lead to Answer, which hides the bar and hands
 * the next waiting message back to Report. Whether the bar is shown is the state they share.
 */
#include "ui/ReportBar.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

ReportBar::ReportBar(wxWindow* parent, std::function<void(const wxString&)> silence, std::function<void()> answered)
    : wxPanel(parent, ID_REPORT_BAR), m_silence(std::move(silence)), m_answered(std::move(answered))
{
    SetName(_("Message"));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MENU));
    m_message = new wxStaticText(this, ID_REPORT_MESSAGE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxST_ELLIPSIZE_END);
    auto* ok = new wxButton(this, ID_REPORT_OK, _("OK"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* doNotShow = new wxButton(this, ID_REPORT_DO_NOT_SHOW, _("Do not show this again"), wxDefaultPosition,
                                   wxDefaultSize, wxBU_EXACTFIT);
    const int gap = FromDIP(4);
    sizer->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
    sizer->Add(m_message, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(doNotShow, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(false); });
    doNotShow->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(true); });
    Hide();
}

void ReportBar::Report(const wxString& message)
{
    // An answered message is in neither place, so it can be reported again. An empty one equals
    // Showing() on a hidden bar and is dropped.
    if (message == Showing() || std::find(m_waiting.begin(), m_waiting.end(), message) != m_waiting.end())
        return;
    if (IsShown()) {
        m_waiting.push_back(message);
        return;
    }
    // SetLabelText escapes ampersands and GetLabelText undoes it, so "A & B" comes back unchanged
    // for the comparison above.
    m_message->SetLabelText(message);
    m_message->SetToolTip(message);
    Show();
    GetParent()->Layout();
}

wxString ReportBar::Showing() const { return IsShown() ? m_message->GetLabelText() : wxString(); }

void ReportBar::Answer(bool doNotShowAgain)
{
    const wxString answered = Showing();
    if (answered.empty()) return;
    if (doNotShowAgain) m_silence(answered);
    Hide();
    if (!m_waiting.empty()) {
        const wxString next = m_waiting.front();
        // Taken out before Report, which would otherwise find it waiting and drop it; Hide comes
        // earlier because Report queues while the bar is shown.
        m_waiting.pop_front();
        Report(next);
    } else {
        GetParent()->Layout();
    }
    m_answered();
}
