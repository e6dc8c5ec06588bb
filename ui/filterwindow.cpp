/*
 * Shows the text of one game through a filter, in a window with its own output pane, filter field
 * and toolbar. ShowGame says which game; each Enter in the field then clears the pane and has a
 * new PaneFilter follow that game's history, reporting back through ShowProgress while it replays.
 * Filter starts the same path from code. Speaking what was found and editing scripts go through
 * the parent window, and are left out when that is not an Ombrel.
 */
#include "ui/filterwindow.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/SettingsOwner.h"
#include "output/OutputView.h"
#include "output/PaneFilter.h"
#include "ui/FindBar.h"
#include "ui/LinkOpener.h"
#include "ui/FilterWindowIds.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"
#include "ui/ToolPicture.h"
#include "ui/WindowSettings.h"

#include <wx/fontdlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

wxIMPLEMENT_CLASS(FilterWindow, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(FilterWindow, wxFrame)
    EVT_TEXT_ENTER(ID_FILTER_TEXT, FilterWindow::OnTextctrl7Enter)
    EVT_MENU(ID_FILTER_TOOL_HIDE_FIELD, FilterWindow::OnTool3Click)
    EVT_MENU(ID_FILTER_TOOL_EDITOR, FilterWindow::OnTool4Click)
    EVT_MENU(ID_FILTER_TOOL_FONT, FilterWindow::OnSetFontClick)
    EVT_MENU(ID_FILTER_TOOL_ON_TOP, FilterWindow::OnTool8Click)
wxEND_EVENT_TABLE()
// clang-format on

FilterWindow::FilterWindow() { Init(); }

// Members are destroyed before the base class deletes the child windows, so the filter goes while
// the pane it writes to still exists.
FilterWindow::~FilterWindow() = default;

FilterWindow::FilterWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Runs before Create in both constructors, so the pointers are null until CreateControls fills
// them.
void FilterWindow::Init()
{
    m_sizer = nullptr;
    m_output = nullptr;
    m_progress = nullptr;
    m_filterText = nullptr;
    m_toolBar = nullptr;
    m_onTop = false;
}

bool FilterWindow::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style, "frame");
    // Kept apart from the window's title, which ShowTitle rebuilds from this name at each new
    // filter or game.
    m_name = caption;
    CreateControls();
    SetIcon(GetIconResource("images/filter.png"));
    return true;
}

// Builds the window from top to bottom: find bar, output, progress gauge, filter field. Only the
// output has a share of 1, so it takes the height the others leave. The parent must be set
// already, as it supplies the font.
void FilterWindow::CreateControls()
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_sizer);

    m_output = new OutputView(this, ID_FILTER_OUTPUT, wxDefaultPosition, wxDefaultSize, 0);
    m_output->SetLabel(GetTitle());
    m_output->SetForegroundColour(wxColour(255, 255, 255));
    m_output->SetBackgroundColour(wxColour(0, 0, 0));
    // What is found is said through the main window, where the game's text is said.
    m_findBar = new FindBar(
        this, *m_output,
        [this](const wxString& found) {
            if (auto* mainWindow = wxDynamicCast(GetParent(), Ombrel)) mainWindow->AnnounceNow(found);
        },
        [this] { (m_filterText->IsShown() ? static_cast<wxWindow*>(m_filterText) : m_output)->SetFocus(); });
    m_sizer->Add(m_findBar, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    m_sizer->Add(m_output, 1, wxEXPAND | wxALL, 0);

    // Shown only while a long history is being replayed.
    m_progress = new wxGauge(this, ID_FILTER_PROGRESS, 1000, wxDefaultPosition, wxSize(-1, 6),
                             wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_sizer->Add(m_progress, 0, wxEXPAND | wxALL, 0);
    // Hidden through the sizer, so that it takes no room; ShowProgress asks the same sizer whether
    // it is shown.
    m_sizer->Hide(m_progress);

    m_filterText = new wxTextCtrl(this, ID_FILTER_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxFULL_REPAINT_ON_RESIZE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    m_sizer->Add(m_filterText, 0, wxEXPAND | wxALL, 0);

    m_toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, ID_FILTER_TOOLBAR, "toolbar");
    m_toolBar->AddTool(ID_FILTER_TOOL_HIDE_FIELD, wxEmptyString, GetBitmapResource("images/editclear.png"),
                       wxNullBitmap, wxITEM_NORMAL, _("Hide or show the filter field"), wxEmptyString);
    m_toolBar->AddTool(ID_FILTER_TOOL_EDITOR, wxEmptyString, GetBitmapResource("images/filter.png"), wxNullBitmap,
                       wxITEM_NORMAL, _("Edit scripts"), wxEmptyString);
    m_toolBar->AddTool(ID_FILTER_TOOL_FONT, _("Font"), GetBitmapResource("images/fonts.png"), wxNullBitmap,
                       wxITEM_NORMAL, _("Choose the font of filter windows"), wxEmptyString);
    m_toolBar->AddTool(ID_FILTER_TOOL_ON_TOP, wxEmptyString, GetBitmapResource("images/ontop_greyed.png"),
                       wxNullBitmap, wxITEM_NORMAL, _("Always On Top"), wxEmptyString);
    m_toolBar->Realize();
    NameToolsByTheirHelp(m_toolBar);
    SetToolBar(m_toolBar);
    SetAccessibleName(m_filterText, _("Filter"));

    m_output->Bind(wxEVT_CONTEXT_MENU, &FilterWindow::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_findBar->Open(); }, wxID_FIND);
    m_output->Bind(EVT_OUTPUT_LINK_CLICKED, [](wxCommandEvent& event) { OpenLink(event.GetString()); });
    // The hook sees a key before the control with the focus does, so Ctrl+F works from the pane
    // and the field alike.
    Bind(wxEVT_CHAR_HOOK, &FilterWindow::OnCharHook, this);
    // The field stands below the pane but comes first when tabbing.
    m_filterText->MoveBeforeInTabOrder(m_output);
    m_output->SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), wxColour(0, 0, 0), wxNullFont));
    // Taken from the style given to Create, so that the flag and m_onTop start alike; OnTool8Click
    // then flips both.
    m_onTop = HasFlag(wxSTAY_ON_TOP);
    // Text reads as in the output pane, unless the player chose a font for filter windows.
    wxFont font = m_output->GetFont();
    // Each font found is the fallback for the next: the pane's own, then that of the game in
    // front, then the one saved for filter windows.
    auto* mainWindow = wxDynamicCast(GetParent(), Ombrel);
    if (mainWindow && mainWindow->CurrentGame()) font = mainWindow->CurrentGame()->Output()->GetFont();
    if (SettingsStore* settings = FindSettingsStore(GetParent())) font = ReadFont(settings->Config(), FilterFontKey, font);
    m_output->SetFont(font);
}

// Knows only the pictures listed here; another name gives an empty bitmap.
wxBitmap FilterWindow::GetBitmapResource(const wxString& name)
{
    return BuiltinPictureAmong(
        name, {"images/editclear.png", "images/filter.png", "images/fonts.png", "images/ontop_greyed.png"});
}

wxIcon FilterWindow::GetIconResource(const wxString& name) { return BuiltinIcon(name, "images/filter.png"); }

// Leaves a running filter alone: it goes on with the game it began with, and the new game's
// history is used from the next Enter. With a null game, Enter only clears the pane and sets the
// title.
void FilterWindow::ShowGame(GamePanel* game, const wxString& gameName)
{
    m_game = game;
    m_gameName = gameName;
    ShowTitle();
}

// With the name "Filter Window", the filter "gold" and the game "Midgard" this gives "Filter
// Window: gold - Midgard". The filter named is that of the last Enter, not what is being typed.
// The pane gets the same label, so both go by one name.
void FilterWindow::ShowTitle()
{
    wxString title = m_filterShown.empty() ? m_name : wxString::Format(_("%s: %s"), m_name, m_filterShown);
    if (!m_gameName.empty()) title += " - " + m_gameName;
    SetTitle(title);
    m_output->SetLabel(title);
}

// A new Enter ends the replay or live view of the filter before, whatever point it had reached.
void FilterWindow::OnTextctrl7Enter(wxCommandEvent&)
{
    // The old filter must go before the pane is cleared, or it could still write there.
    m_filter.reset();
    // A filter dropped halfway through its replay reports no end, so the gauge is hidden here.
    ShowProgress(1.0);
    m_output->Clear();
    // Selects the whole text, so that typing the next filter replaces it.
    m_filterText->SetSelection(-1, -1);
    m_filterShown = m_filterText->GetValue();
    ShowTitle();
    if (!m_game) return;
    m_filter = std::make_unique<PaneFilter>(*m_output, m_filterText->GetValue(), m_game->Palette());
    // Set before Follow, so that progress is reported from the start of the replay.
    m_filter->SetProgressHandler([this](double done) { ShowProgress(done); });
    m_filter->Follow(m_game->Game().History());
}

bool FilterWindow::Replaying() const { return m_filter && m_filter->Replaying(); }

// Called by the main window for each filter window when the colours change. Without a filter there
// is nothing to tell: the next one is given the game's palette when it is made.
void FilterWindow::PaletteChanged()
{
    if (m_filter) m_filter->PaletteChanged();
}

// Takes the share done: 0.25 sets the gauge to 250 of 1000, and 1.0 hides it. The window is laid
// out only when the gauge comes or goes, not at each step.
void FilterWindow::ShowProgress(double done)
{
    const bool show = done < 1.0;
    m_progress->SetValue(static_cast<int>(done * m_progress->GetRange()));
    if (m_sizer->IsShown(m_progress) != show) {
        m_sizer->Show(m_progress, show);
        m_sizer->Layout();
    }
}

void FilterWindow::Filter(const wxString& text)
{
    // ChangeValue sends no event of its own; the Enter made below runs OnTextctrl7Enter as if the
    // player had pressed it, before this returns.
    m_filterText->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, m_filterText->GetId());
    enter.SetEventObject(m_filterText);
    enter.SetString(text);
    m_filterText->ProcessWindowEvent(enter);
}

void FilterWindow::OnTool3Click(wxCommandEvent&)
{
    m_sizer->Show(m_filterText, !m_filterText->IsShown());
    m_sizer->Layout();
}

// The player's scripts belong to the session, which the main window holds.
void FilterWindow::OnTool4Click(wxCommandEvent&)
{
    if (auto* mainWindow = wxDynamicCast(GetParent(), Ombrel)) mainWindow->EditScripts(this);
}

void FilterWindow::OnSetFontClick(wxCommandEvent&)
{
    const wxFont font = wxGetFontFromUser(m_output, m_output->GetFont(), wxEmptyString);
    // The font is not valid when the player cancels the dialog; nothing is changed or saved then.
    if (!font.IsOk()) return;
    m_output->SetFont(font);
    m_output->SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), wxColour(0, 0, 0)));
    // The next filter window opens in it too.
    if (SettingsStore* settings = FindSettingsStore(GetParent())) {
        // CreateControls reads this key; filter windows already open keep their font.
        WriteFont(settings->Config(), FilterFontKey, font);
        SaveSettingsOrReport(*settings);
    }
}

void FilterWindow::OnTool8Click(wxCommandEvent&)
{
    // The exclusive or flips this one flag and leaves the rest of the style alone.
    SetWindowStyleFlag(GetWindowStyleFlag() ^ wxSTAY_ON_TOP);
    Refresh();
    m_onTop = !m_onTop;
    // The greyed picture stands for staying on top, the state a filter window starts in.
    m_toolBar->SetToolNormalBitmap(ID_FILTER_TOOL_ON_TOP,
                                   PictureFileOrBuiltin(m_onTop ? "images/ontop_greyed.png" : "images/ontop.png"));
}

// The window has no menu bar to hold Ctrl+F.
void FilterWindow::OnCharHook(wxKeyEvent& event)
{
    // Ctrl+F opens the find bar; other keys are offered to it first. One it does not take must be
    // skipped, or it would never reach the field or the pane.
    if (event.GetKeyCode() == 'F' && event.GetModifiers() == wxMOD_CONTROL)
        m_findBar->Open();
    else if (!m_findBar->TakeKey(event))
        event.Skip();
}

// The pane's own menu (Copy, Select All, Find) serves here too.
void FilterWindow::OnContextMenu(wxContextMenuEvent& event) { event.Skip(); }
