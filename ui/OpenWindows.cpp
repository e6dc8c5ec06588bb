// Commands of the main window that open another window.
#include "dialogs/aboutombrel.h"
#include "dialogs/preferences.h"
#include "output/OutputView.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/WindowBeside.h"
#include "ui/filterwindow.h"

#include <wx/display.h>

void Ombrel::OnMenuitem3Click(wxCommandEvent&) { OpenFilterWindow(_("Filter Window")); }

// Filter windows are the main window's children, each showing the game of one tab.
FilterWindow* Ombrel::OpenFilterWindow(const wxString& title, const wxString* text, GamePanel* game)
{
    if (!game) game = CurrentGame();
    int opened = 0;
    for (wxWindow* child : GetChildren()) opened += dynamic_cast<FilterWindow*>(child) != nullptr;
    auto* window = new FilterWindow(this, ID_FILTER_WINDOW, title, wxDefaultPosition, wxSize(400, 300),
                                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER |
                                        wxSTAY_ON_TOP);
    window->ShowGame(game, Games().size() > 1 ? game->Label() : wxString());
    // A filter window can show all the history holds, and no more.
    window->GetOutputWindow()->SetMaxLines(GetMaxLines());
    window->GetOutputWindow()->SetMaxBytes(GetMaxBytes());
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    window->Move(PlaceBeside(GetScreenRect(), ClientToScreen(wxPoint(0, 0)).y, area, window->GetSize(), opened));
    window->Show(true);
    if (text) window->Filter(*text);
    return window;
}

FilterWindow* Ombrel::FindFilterWindow(const wxString& title, GamePanel& game)
{
    FilterWindow* found = nullptr;
    for (wxWindow* child : GetChildren()) {
        auto* candidate = dynamic_cast<FilterWindow*>(child);   // wxDynamicCast downcasts before it checks
        if (candidate && !candidate->IsBeingDeleted() && candidate->Game() == &game && candidate->Name() == title)
            found = candidate;
    }
    return found;
}

FilterWindow* Ombrel::FilterWindowNamed(const wxString& title, GamePanel& game)
{
    FilterWindow* target = FindFilterWindow(title, game);
    return target ? target : OpenFilterWindow(title, nullptr, &game);
}

void Ombrel::OnMenuitem4Click(wxCommandEvent&)
{
    auto* dialog = new Preferences(this, ID_PREFERENCES_DIALOG, _("Preferences"), wxDefaultPosition,
                                   wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog->ShowModal();
    dialog->Destroy();
    // Custom Colours saves on its own OK, so even a cancelled Preferences may have changed something.
    ApplySettings();
}

void Ombrel::OnTool2Click(wxCommandEvent& event) { OnMenuitem4Click(event); }

void Ombrel::OnAboutClick(wxCommandEvent&)
{
    auto* dialog = new AboutOmbrel(this, ID_ABOUT_DIALOG, _("About Ombrel"), wxDefaultPosition, wxSize(400, 300),
                                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    dialog->ShowModal();
    dialog->Destroy();
}
