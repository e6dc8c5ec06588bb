#include "dialogs/aboutombrel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(AboutOmbrel, wxDialog);

namespace {

const char* const kCredits = wxTRANSLATE(
    "Ombrel is a client for text games played over the network: MUDs, MUSHes, MOOs and their kin.\n"
    "\n"
    "Written by the Ombrel developers, for players who want every line of their game, in colour, without "
    "waiting.\n"
    "\n"
    "Built with wxWidgets, which brings libpng, libjpeg and zlib along, and with GCC and CMake.\n"
    "\n"
    "Thanks to the people who keep their games running, and to everyone who tells us what is missing.\n");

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
    credits->Wrap(300);
    column->Add(credits, 0, wxALIGN_CENTER | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->Realize();

    m_versionText->SetLabel(VersionLine());
}
