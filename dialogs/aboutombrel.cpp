/*
 * Builds the About box: the build stamp above the translated credits, with an OK button below. The
 * full constructor runs Init and then Create; after the default constructor the caller must call
 * Create.
 */
#include "dialogs/aboutombrel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(AboutOmbrel, wxDialog);

namespace {

// wxTRANSLATE only marks the text for the translation catalogue. CreateControls looks it up when
// the box is built, because the language is not yet set when constants are initialised.
const char* const kCredits = wxTRANSLATE(
    "Ombrel is a client for MUDs and other text games played over the network.\n"
    "\n"
    "Written by the Ombrel developers.\n"
    "\n"
    "Built with wxWidgets, libpng, libjpeg and zlib.\n"
    "\n"
    "Thanks to everyone who keeps a game running.\n");

} // namespace

AboutOmbrel::AboutOmbrel()
{
    Init();
}

AboutOmbrel::AboutOmbrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool AboutOmbrel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void AboutOmbrel::Init()
{
    m_versionText = nullptr;
}

wxString AboutOmbrel::VersionLine()
{
    // The compiler fills in both stamps when it compiles this file, so a build that leaves this
    // file alone keeps the earlier date and time.
    return wxString("Ombrel Alpha - Built ") + __DATE__ + " " + __TIME__;
}

void AboutOmbrel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* column = new wxFlexGridSizer(1, 0, 0);
    top->Add(column, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    m_versionText = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     "staticText");
    column->Add(m_versionText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* credits = new wxStaticText(this, 10085, wxGetTranslation(kCredits), wxDefaultPosition, wxSize(300, 200), 0,
                                     "staticText");
    // Wrap comes before GetBestSize, so that the height counts the wrapped lines: a best height of
    // 260 gives a box 300 by 260, one of 120 gives 300 by 200.
    credits->Wrap(300);
    // The box is at least 300 by 200; a longer translation or a larger font makes it taller, never cut.
    credits->SetMinSize(wxSize(300, std::max(200, credits->GetBestSize().y)));
    column->Add(credits, 0, wxALIGN_CENTER | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    // Realize puts the buttons in the platform's order, so it must follow the last AddButton.
    buttons->Realize();

    m_versionText->SetLabel(VersionLine());
}
