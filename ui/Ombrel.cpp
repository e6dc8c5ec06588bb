/*
 * Builds the main window and joins it to the tab in front. Both constructors run Init, which gives
 * the members known values; Create then makes the frame, opens the settings, starts the scripts,
 * builds the controls and restores what was remembered, in that order. CreateControls lays out
 * menus, tabs, tool bar and status bar, then applies the settings and adds the first game. Menu
 * commands arrive through the event table or through handlers bound while building.
 * FocusCommandField brings the keyboard back when the window is shown or a dialog over it closes.
 */
#include "ui/Ombrel.h"

#include "dialogs/AccessibleNames.h"
#include "output/OutputView.h"
#include "session/SpeechDispatcher.h"
#include "settings/SettingsLocation.h"
#include "text/OutputBuffer.h"
#include "ui/Announcer.h"
#include "ui/FocusAfterDialogs.h"
#include "ui/GameDataViews.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/ToolPicture.h"
#include "ui/WindowSettings.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

wxIMPLEMENT_CLASS(Ombrel, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(Ombrel, wxFrame)
    EVT_MENU(ID_MENU_EXIT, Ombrel::OnMenuitem1Click)
    EVT_MENU(ID_MENU_TOGGLE_SUBWINDOW, Ombrel::OnMenuitem2Click)
    EVT_MENU(ID_TOOL_FONT, Ombrel::OnSetFontClick)
    EVT_MENU(ID_TOOL_TOGGLE_SUBWINDOW, Ombrel::OnTool5Click)
    EVT_MENU(ID_TOOL_CONNECT, Ombrel::OnToolClick)
    EVT_MENU(ID_MENU_QUICK_CONNECT, Ombrel::OnMenuitem5Click)
    EVT_MENU(ID_TOOL_DISCONNECT, Ombrel::OnDisconnectClick)
    EVT_MENU(ID_MENU_DISCONNECT, Ombrel::OnDisconnectClick)
    EVT_MENU(ID_MENU_CONNECTIONS, Ombrel::OnMenuClick)
    EVT_MENU(ID_MENU_NEW_FILTER_WINDOW, Ombrel::OnMenuitem3Click)
    EVT_MENU(ID_MENU_PREFERENCES, Ombrel::OnMenuitem4Click)
    EVT_MENU(ID_MENU_SCRIPTS, Ombrel::OnScriptsClick)
    EVT_MENU(ID_TOOL_PREFERENCES, Ombrel::OnTool2Click)
    EVT_MENU(ID_MENU_ABOUT, Ombrel::OnAboutClick)
    EVT_MENU(ID_MENU_NEW_TAB, Ombrel::OnNewTab)
    EVT_MENU(ID_MENU_CLOSE_TAB, Ombrel::OnCloseTab)
    EVT_BUTTON(ID_APPLY, Ombrel::OnApplyClick)
    EVT_TEXT_ENTER(ID_SUBWINDOW_FILTER, Ombrel::OnApplyClick)
wxEND_EVENT_TABLE()
// clang-format on

Ombrel::Ombrel() { Init(); }

// Builds the window in one step; after the default constructor, which stops at Init, the caller
// still has to call Create.
Ombrel::Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Defaulted here and not in the header, because the unique_ptr members hold types the header only
// declares, and deleting them needs the complete types.
Ombrel::~Ombrel() = default;

// Runs before the native window exists, so it may only set members. The pointers and the two
// limits set here have no initialiser in the header and would otherwise hold garbage.
void Ombrel::Init()
{
    m_tabs = nullptr;
    m_toolBar = nullptr;
    m_subWindowFilterLabel = nullptr;
    m_subWindowFilter = nullptr;
    m_applyButton = nullptr;
    m_statusBar = nullptr;
    m_maxLines = OutputBuffer::kDefaultMaxLines;
    m_maxBytes = OutputBuffer::kDefaultMaxBytes;
    // CreateControls gives the announcer a reference to this voice, so it must exist by then. As
    // m_voice is declared before m_announcer, it is also destroyed after it.
    m_voice = std::make_unique<Voice>(std::make_unique<SpeechDispatcher>());
}

bool Ombrel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style)
{
    // Must come first: the menus, controls and icon below need an existing frame to attach to.
    wxFrame::Create(parent, id, caption, pos, size, style);
    m_baseTitle = caption;
    m_config = OpenChosenSettings();
    StartScripts();
    CreateControls();
    SetIcon(GetIconResource("images/xconsole.png"));
    Centre(wxBOTH);
    // Follows Centre, so that a window place remembered from the last session has the last word
    // over the centred one.
    RestoreRemembered();
    Bind(wxEVT_CLOSE_WINDOW, &Ombrel::OnCloseWindow, this);
    // The player types from the first moment, and again as soon as any dialog over the window closes.
    m_focusAfterDialogs = std::make_unique<FocusAfterDialogs>(*this, [this] { FocusCommandField(); });
    // Hiding sends this event too, hence the test. CallAfter puts the focus change off until the
    // event loop runs again, when the handling of the show event is over.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter(&Ombrel::FocusCommandField);
    });
    // A damaged settings file is told once, after the window is up; the file stays untouched
    // until the player saves settings again.
    if (!m_config->Problem().empty()) {
        // The lambda holds only this, so it reports on the store m_config holds when it runs, even
        // if that was replaced in the meantime.
        CallAfter([this] { ReportSettingsProblem(*m_config); });
    }
    return true;
}

void Ombrel::CreateControls()
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENU_QUICK_CONNECT, _("&Quick Connect\tCtrl+K"));
    fileMenu->Append(ID_MENU_CONNECTIONS, _("&Connections\tCtrl+O"));
    fileMenu->Append(ID_MENU_NEW_TAB, _("&New Tab\tCtrl+T"), _("Opens a tab for another game"));
    fileMenu->Append(ID_MENU_CLOSE_TAB, _("Close &Tab\tCtrl+W"), _("Closes the game in front and its tab"));
    // The place of this call decides where the game items stand in the File menu: after Close Tab
    // and before Disconnect.
    AddGameMenuItems(fileMenu);
    fileMenu->Append(ID_MENU_DISCONNECT, _("&Disconnect\tCtrl+D"));
    // Nothing is connected yet; the Disconnect tool starts disabled for the same reason, and the
    // two have to agree.
    fileMenu->Enable(ID_MENU_DISCONNECT, false);
    fileMenu->Append(ID_MENU_EXIT, _("E&xit\tCtrl+Q"));
    menuBar->Append(fileMenu, _("&File"));
    auto* editMenu = new wxMenu;
    editMenu->Append(wxID_FIND, _("&Find...\tCtrl+F"), _("Finds text in the game's output"));
    menuBar->Append(editMenu, _("&Edit"));
    auto* optionsMenu = new wxMenu;
    optionsMenu->Append(ID_MENU_TOGGLE_SUBWINDOW, _("&Hide/Show SubWindow"));
    optionsMenu->Append(ID_MENU_NEW_FILTER_WINDOW, _("New &Filter Window\tCtrl+Shift+F"));
    optionsMenu->Append(ID_MENU_PREFERENCES, _("&Preferences\tCtrl+P"));
    optionsMenu->Append(ID_MENU_SCRIPTS, _("&Scripts\tCtrl+E"));
    optionsMenu->Append(ID_MENU_CHANNELS, _("&Channels"));
    optionsMenu->Append(ID_MENU_GAME_DATA, _("GMCP and &MSDP"));
    menuBar->Append(optionsMenu, _("&Options"));
    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENU_GAME_INFORMATION, _("&Game information"));
    helpMenu->Append(ID_MENU_ABOUT, _("&About"));
    menuBar->Append(helpMenu, _("&Help"));
    SetMenuBar(menuBar);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_tabs = new wxNotebook(this, ID_GAME_TABS);
    sizer->Add(m_tabs, 1, wxEXPAND | wxALL, 0);
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &Ombrel::OnTabChanged, this);
    // A char hook event travels up from the focused window before that window gets the key itself,
    // so the frame can act on a key while the player types in a field.
    Bind(wxEVT_CHAR_HOOK, &Ombrel::OnCharHook, this);

    m_toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, ID_TOOLBAR);
    m_toolBar->AddTool(ID_TOOL_CONNECT, _("Connect"), GetBitmapResource("images/connect.png"),
                       GetBitmapResource("images/connect_greyed.png"), wxITEM_NORMAL, _("Connect"),
                       wxEmptyString);
    m_toolBar->AddTool(ID_TOOL_DISCONNECT, _("Disconnect"), GetBitmapResource("images/disconnect.png"),
                       GetBitmapResource("images/disconnect_greyed.png"), wxITEM_NORMAL, _("Disconnect"),
                       wxEmptyString);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, false);
    m_toolBar->AddTool(ID_TOOL_PREFERENCES, _("Preferences"), GetBitmapResource("images/configure.png"),
                       wxNullBitmap, wxITEM_NORMAL, _("Options"), wxEmptyString);
    m_toolBar->AddTool(ID_TOOL_FONT, _("Font"), GetBitmapResource("images/fonts.png"), wxNullBitmap,
                       wxITEM_NORMAL, wxEmptyString, wxEmptyString);
    // OnTool5Click sets this same picture when the sub-window is hidden, so the tool starts out
    // matching the hidden state.
    m_toolBar->AddTool(ID_TOOL_TOGGLE_SUBWINDOW, _("Toggle Subwindow"), GetBitmapResource("images/view_bottom.png"),
                       wxNullBitmap, wxITEM_NORMAL, _("Toggle Subwindow"), wxEmptyString);
    m_toolBar->AddSeparator();
    // The label, field and button are children of the tool bar, as AddControl requires, and are
    // kept in members so that ShowSubWindowTools can show and hide them together.
    m_subWindowFilterLabel = new wxStaticText(m_toolBar, wxID_STATIC, _("SubWindow Filter:"));
    m_toolBar->AddControl(m_subWindowFilterLabel);
    // Without wxTE_PROCESS_ENTER the field sends no text-enter event, and Enter would not reach
    // OnApplyClick.
    m_subWindowFilter = new wxTextCtrl(m_toolBar, ID_SUBWINDOW_FILTER, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PROCESS_ENTER);
    m_toolBar->AddControl(m_subWindowFilter);
    SetAccessibleName(m_subWindowFilter, m_subWindowFilterLabel->GetLabelText());
    m_applyButton = new wxButton(m_toolBar, ID_APPLY, _("Apply"));
    m_toolBar->AddControl(m_applyButton);
    // Tools and controls take their places only with Realize, so it follows the last of them.
    m_toolBar->Realize();
    SetToolBar(m_toolBar);

    m_statusBar = new wxStatusBar(this, ID_STATUSBAR, wxST_SIZEGRIP | wxNO_BORDER);
    // The connection, a failed send, the session log, and the room of a game that names it (no room, no
    // width: SetStatusField gives it some).
    m_statusBar->SetFieldsCount(GamePanel::kStatusFields);
    // The connection's field says how secure it is, the longest of the three.
    const int widths[] = {-2, -1, -1, 0};
    // Negative widths are shares of the room that fixed widths leave: of 800 pixels, borders
    // aside, the first field gets 400, the next two 200 each and the last none. The array needs
    // kStatusFields entries, since the call reads that many.
    m_statusBar->SetStatusWidths(GamePanel::kStatusFields, widths);
    SetStatusBar(m_statusBar);
    // No tab exists yet. The lambda asks for the tab in front only when there is something to
    // write, so it must not run before AddGame below.
    m_announcer = std::make_unique<Announcer>(this, m_statusBar, *m_voice,
                                              [this](const wxString& why) { CurrentGame()->WriteNote(why); });
    // The game data windows are the tab in front's.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CurrentGame()->OpenFind(); }, wxID_FIND);
    // The tab is looked up at each click, so these handlers need no rebinding when another tab
    // comes to the front.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CurrentGame()->GameDataShown().OpenChannels(); }, ID_MENU_CHANNELS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CurrentGame()->GameDataShown().OpenGameDataLog(); }, ID_MENU_GAME_DATA);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CurrentGame()->GameDataShown().OpenGameInformation(); },
         ID_MENU_GAME_INFORMATION);

    // The controls were created shown, so this call really hides them and realizes the bar again;
    // with nothing to change it would return at once.
    ShowSubWindowTools(false);

    // Comes before AddGame, so the window's shared settings are in place when the first tab is
    // made. It also means ApplySettings has to work with no tab open.
    ApplySettings();
    AddGame();
    ShowRecentGames();
}

void Ombrel::FocusCommandField()
{
    // Without a window manager nothing gives the window the keyboard back but the window itself. Raising
    // asks with the time of the player's last key or click, which the display ignores when the keyboard
    // has moved since (a window closed): so the window asks once more with the present time.
    if (!IsActive()) {
        Raise();
        // The widget has no GdkWindow until it is realized; the request is then skipped.
        if (GdkWindow* window = gtk_widget_get_window(GetHandle())) gdk_window_focus(window, GDK_CURRENT_TIME);
    }
    CurrentGame()->FocusInput();
}

// The list holds the seven pictures CreateControls asks for. The sub-window tool's other picture,
// view_remove.png, is not among them, as SetSubWindowToolPicture loads it through
// PictureFileOrBuiltin.
wxBitmap Ombrel::GetBitmapResource(const wxString& name)
{
    return BuiltinPictureAmong(name, {"images/connect.png", "images/connect_greyed.png", "images/disconnect.png",
                                      "images/disconnect_greyed.png", "images/configure.png", "images/fonts.png",
                                      "images/view_bottom.png"});
}

wxIcon Ombrel::GetIconResource(const wxString& name) { return BuiltinIcon(name, "images/xconsole.png"); }

// On return the settings are open and the first tab exists, but calls put off with CallAfter still
// wait for the event loop. As a wx top-level window, the frame is ended with Destroy(), not
// delete.
Ombrel* CreateMainWindow()
{
    // Opens where it was left (maximised on a first start); maximising waits until a window manager has
    // placed it at its un-maximised size, so that size is the one restoring gives back.
    return new Ombrel(nullptr, 10000, _("Ombrel"), wxDefaultPosition, wxSize(800, 600),
                      wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                          wxTAB_TRAVERSAL);
}
