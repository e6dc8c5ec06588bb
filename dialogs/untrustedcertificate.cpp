/*
 * Builds the dialog that lays out a certificate's problems, its details and its fingerprint, and
 * reports the player's choice as the result of ShowModal. The constructor stores the game, the
 * check and the changed flag, and CreateControls turns them into text, so they must be in place
 * before the controls are built. Both accepting buttons share one handler that ends the dialog
 * with the button's own id. Nothing is stored here: acting on the choice is left to the caller.
 */
#include "dialogs/untrustedcertificate.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(UntrustedCertificate, wxDialog);

wxBEGIN_EVENT_TABLE(UntrustedCertificate, wxDialog)
    EVT_BUTTON(UntrustedCertificate::ID_CONNECT_ONCE, UntrustedCertificate::OnChoiceClick)
    EVT_BUTTON(UntrustedCertificate::ID_ALWAYS_TRUST, UntrustedCertificate::OnChoiceClick)
wxEND_EVENT_TABLE()

namespace {

// The 32 bytes in two lines of 16, easier to compare by eye.
wxString FingerprintInTwoLines(const std::string& fingerprint)
{
    const wxString text = wxString::FromUTF8(fingerprint);
    // Written as two hex digits a byte with a separator between, 32 bytes take 32 * 2 + 31 = 95
    // characters. The first 16 take 47, the separator at index 47 gives way to the line break, and
    // the rest starts at index 48. A shorter text has no second half and is shown as it is.
    if (text.length() < 48) return text;
    return text.Left(47) + "\n" + text.Mid(48);
}

} // namespace

UntrustedCertificate::UntrustedCertificate() = default;

UntrustedCertificate::UntrustedCertificate(wxWindow* parent, const wxString& game, const CertificateCheck& check,
                                           bool changed)
    : m_game(game), m_check(check), m_changed(changed)
{
    // The members are filled in the initializer list because CreateControls reads them for the
    // heading and the details.
    CreateFitted(parent, ID_DIALOG, changed ? _("Certificate Changed") : _("Untrusted Certificate"),
                 wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

void UntrustedCertificate::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    const wxString headingText =
        m_changed ? wxString::Format(_("The certificate of %s has changed since you chose to trust it."), m_game)
                  : wxString::Format(_("The certificate of %s is not trusted."), m_game);
    // Labels take '&' for a mnemonic: what the game and its certificate say is shown with each one kept.
    const auto label = [](const wxString& text) { return wxControl::EscapeMnemonics(text); };
    auto* heading = new wxStaticText(this, ID_HEADING, label(headingText));
    heading->SetFont(heading->GetFont().Bold());
    top->Add(heading, 0, wxALL, 10);

    wxString problems;
    if (m_changed)
        problems += _("The game may have a new certificate, or someone may be listening in on the connection. "
                      "Compare the fingerprint with the one the game publishes.") + "\n";
    for (const std::string& problem : m_check.problems) problems += wxString::FromUTF8("\u2022 ") + wxString::FromUTF8(problem) + "\n";
    // Drops the line break after the last entry, which would otherwise leave an empty line under
    // the list.
    problems.Trim();
    auto* reasons = new wxStaticText(this, ID_PROBLEMS, label(problems));
    // Wrapped after the text is set, since Wrap breaks the label's present text; FromDIP keeps the
    // width in proportion on high-resolution screens.
    reasons->Wrap(FromDIP(520));
    top->Add(reasons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* details = new wxFlexGridSizer(2, 4, 10);
    // Within this lambda the parameter hides the escaping lambda of the same name, so values must
    // be escaped before they are passed in. The captions go in unescaped.
    const auto addRow = [&](const wxString& label, wxWindow* value) {
        details->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_TOP);
        details->Add(value, 0, wxALIGN_TOP);
    };
    addRow(_("Issued to:"), new wxStaticText(this, ID_DETAILS, label(wxString::FromUTF8(m_check.subject))));
    addRow(_("Issued by:"), new wxStaticText(this, wxID_STATIC, label(wxString::FromUTF8(m_check.issuer))));
    addRow(_("Valid until:"), new wxStaticText(this, wxID_STATIC, label(wxString::FromUTF8(m_check.validUntil))));
    // Read-only text rather than a label, so that the fingerprint can be selected and copied.
    auto* fingerprint = new wxTextCtrl(this, ID_FINGERPRINT, FingerprintInTwoLines(m_check.fingerprint),
                                       wxDefaultPosition, wxDefaultSize,
                                       wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxBORDER_NONE);
    fingerprint->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
    fingerprint->SetBackgroundColour(GetBackgroundColour());
    // Measured after the fixed-width font is set, as the extent depends on it. A line holds 47
    // characters, so 48 zeros leave one to spare, and the height below allows for both lines;
    // without a scroll bar, text that did not fit would be hard to reach.
    const wxSize line = fingerprint->GetTextExtent(wxString('0', 48));
    fingerprint->SetMinSize(wxSize(line.x + FromDIP(12), line.y * 2 + FromDIP(10)));
    addRow(_("SHA-256 fingerprint:"), fingerprint);
    top->Add(details, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, ID_CONNECT_ONCE, _("Connect this time")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_ALWAYS_TRUST, _("Always trust this certificate for this game")), 0, wxALL, 5);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(cancel, 0, wxALL, 5);
    top->Add(buttons, 0, wxGROW | wxALL, 5);
    cancel->SetDefault();
    // Focus goes to Cancel as well as the default, since a focused button would take the key press
    // itself.
    cancel->SetFocus();
}

void UntrustedCertificate::OnChoiceClick(wxCommandEvent& event)
{
    // The button ids double as the results of ShowModal, so a further choice needs only a button,
    // an id and an event table entry.
    EndModal(event.GetId());
}
