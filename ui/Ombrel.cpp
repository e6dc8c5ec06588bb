#include "ui/Ombrel.h"

#include "output/OutputView.h"
#include "settings/SettingsLocation.h"
#include "ui/FocusAfterDialogs.h"
#include "ui/GameDataViews.h"
#include "ui/Ids.h"
#include "ui/VitalsBar.h"
#include "ui/ToolPicture.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sckaddr.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

wxIMPLEMENT_CLASS(Ombrel, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(Ombrel, wxFrame)
    EVT_COMMAND(ID_OUTPUT, EVT_OUTPUT_CONTENT_INSERTED, Ombrel::OnTextctrlContentInserted)
    EVT_MENU(ID_MENU_EXIT, Ombrel::OnMenuitem1Click)
    EVT_MENU(ID_MENU_TOGGLE_SUBWINDOW, Ombrel::OnMenuitem2Click)
    EVT_MENU(ID_TOOL_FONT, Ombrel::OnSetFontClick)
    EVT_MENU(ID_TOOL_TOGGLE_SUBWINDOW, Ombrel::OnTool5Click)
    EVT_MENU(ID_TOOL_CONNECT, Ombrel::OnToolClick)
    EVT_MENU(ID_MENU_QUICK_CONNECT, Ombrel::OnMenuitem5Click)
    EVT_MENU(ID_TOOL_DISCONNECT, Ombrel::OnDisconnectClick)
    EVT_MENU(ID_MENU_DISCONNECT, Ombrel::OnDisconnectClick)
    EVT_TEXT_ENTER(ID_INPUT, Ombrel::OnInputEnter)
    EVT_TEXT_ENTER(ID_PASSWORD_INPUT, Ombrel::OnPasswordEnter)
    EVT_MENU(ID_MENU_CONNECTIONS, Ombrel::OnMenuClick)
    EVT_MENU(ID_MENU_NEW_FILTER_WINDOW, Ombrel::OnMenuitem3Click)
    EVT_MENU(ID_MENU_PREFERENCES, Ombrel::OnMenuitem4Click)
    EVT_MENU(ID_MENU_SCRIPTS, Ombrel::OnScriptsClick)
    EVT_MENU(ID_TOOL_PREFERENCES, Ombrel::OnTool2Click)
    EVT_MENU(ID_MENU_ABOUT, Ombrel::OnAboutClick)
    EVT_BUTTON(ID_APPLY, Ombrel::OnApplyClick)
    EVT_TEXT_ENTER(ID_SUBWINDOW_FILTER, Ombrel::OnApplyClick)
wxEND_EVENT_TABLE()
// clang-format on

Ombrel::Ombrel() { Init(); }

Ombrel::Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

Ombrel::~Ombrel() = default;

void Ombrel::Init()
{
    m_splitter = nullptr;
    m_output = nullptr;
    m_subWindow = nullptr;
    m_input = nullptr;
    m_passwordInput = nullptr;
    m_toolBar = nullptr;
    m_subWindowFilterLabel = nullptr;
    m_subWindowFilter = nullptr;
    m_applyButton = nullptr;
    m_statusBar = nullptr;
}

bool Ombrel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style);
    m_baseTitle = caption;
    CreateControls();
    StartScripts();
    SetIcon(GetIconResource("images/xconsole.png"));
    Centre(wxBOTH);
    RestoreRemembered();
    Bind(wxEVT_CLOSE_WINDOW, &Ombrel::OnCloseWindow, this);
    // The player types from the first moment, and again as soon as any dialog over the window closes.
    m_focusAfterDialogs = std::make_unique<FocusAfterDialogs>(*this, [this] { FocusCommandField(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter(&Ombrel::FocusCommandField);
    });
    // A damaged settings file is told once, after the window is up; the file stays untouched
    // until the player saves settings again.
    if (!m_config->Problem().empty()) {
        CallAfter([this] { ReportSettingsProblem(*m_config); });
    }
    return true;
}

namespace {

OutputView* CreateServerTextPane(wxWindow* parent, wxWindowID id)
{
    auto* pane = new OutputView(parent, id, wxDefaultPosition, wxDefaultSize, 0);
    pane->SetForegroundColour(wxColour(255, 255, 255));
    pane->SetBackgroundColour(wxColour(0, 0, 0));
    pane->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New"));
    return pane;
}

} // namespace

void Ombrel::CreateControls()
{
    auto* menuBar = new wxMenuBar;
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENU_QUICK_CONNECT, _("Quick Connect"));
    fileMenu->Append(ID_MENU_CONNECTIONS, _("Connections"));
    AddGameMenuItems(fileMenu);
    fileMenu->Append(ID_MENU_SAVE_GLOBAL_CONFIG, _("Save global configuration"));
    fileMenu->Enable(ID_MENU_SAVE_GLOBAL_CONFIG, false);
    fileMenu->Append(ID_MENU_LOAD_GLOBAL_CONFIG, _("Load global configuration"));
    fileMenu->Enable(ID_MENU_LOAD_GLOBAL_CONFIG, false);
    fileMenu->Append(ID_MENU_DISCONNECT, _("Disconnect"));
    fileMenu->Append(ID_MENU_EXIT, _("Exit"));
    menuBar->Append(fileMenu, _("File"));
    auto* optionsMenu = new wxMenu;
    optionsMenu->Append(ID_MENU_TOGGLE_SUBWINDOW, _("Hide/Show SubWindow"));
    optionsMenu->Append(ID_MENU_NEW_FILTER_WINDOW, _("New Filter Window"));
    optionsMenu->Append(ID_MENU_PREFERENCES, _("Preferences"));
    optionsMenu->Append(ID_MENU_SCRIPTS, _("Scripts"));
    optionsMenu->Append(ID_MENU_CHANNELS, _("Channels"));
    optionsMenu->Append(ID_MENU_GAME_DATA, _("GMCP and MSDP"));
    menuBar->Append(optionsMenu, _("Options"));
    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENU_GAME_INFORMATION, _("Game information"));
    helpMenu->Append(ID_MENU_ABOUT, _("About"));
    helpMenu->Append(ID_MENU_CHECK_UPDATES, _("Check for Updates"));
    helpMenu->Enable(ID_MENU_CHECK_UPDATES, false);
    menuBar->Append(helpMenu, _("Help"));
    SetMenuBar(menuBar);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    m_splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3DBORDER | wxSP_3DSASH | wxNO_BORDER);
    m_splitter->SetMinimumPaneSize(50);
    m_splitter->SetSashGravity(1.0);
    m_output = CreateServerTextPane(m_splitter, ID_OUTPUT);
    m_subWindow = CreateServerTextPane(m_splitter, ID_SUBWINDOW);
    m_splitter->SplitHorizontally(m_output, m_subWindow, 50);
    sizer->Add(m_splitter, 1, wxEXPAND | wxALL, 0);
    m_vitals = new VitalsBar(this, ID_VITALS);
    sizer->Add(m_vitals, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);

    sizer->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
               wxEXPAND | wxALL, 0);

    m_input = new wxTextCtrl(this, ID_INPUT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    sizer->Add(m_input, 0, wxEXPAND | wxALL, 0);
    m_passwordInput = new wxTextCtrl(this, ID_PASSWORD_INPUT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_PROCESS_ENTER | wxTE_PASSWORD);
    sizer->Add(m_passwordInput, 0, wxEXPAND | wxALL, 0);
    m_passwordInput->Hide();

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
    m_toolBar->AddTool(ID_TOOL_TOGGLE_SUBWINDOW, _("Toggle Subwindow"), GetBitmapResource("images/view_bottom.png"),
                       wxNullBitmap, wxITEM_NORMAL, _("Toggle Subwindow"), wxEmptyString);
    m_toolBar->AddSeparator();
    m_subWindowFilterLabel = new wxStaticText(m_toolBar, wxID_STATIC, _("SubWindow Filter:"));
    m_toolBar->AddControl(m_subWindowFilterLabel);
    m_subWindowFilter = new wxTextCtrl(m_toolBar, ID_SUBWINDOW_FILTER, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PROCESS_ENTER);
    m_toolBar->AddControl(m_subWindowFilter);
    m_applyButton = new wxButton(m_toolBar, ID_APPLY, _("Apply"));
    m_toolBar->AddControl(m_applyButton);
    m_toolBar->Realize();
    SetToolBar(m_toolBar);

    m_statusBar = new wxStatusBar(this, ID_STATUSBAR, wxST_SIZEGRIP | wxNO_BORDER);
    // The connection, a failed send, the session log, and the room of a game that names it (no room, no
    // width: GameDataViews gives it some).
    m_statusBar->SetFieldsCount(4);
    // The connection's field says how secure it is, the longest of the three.
    const int widths[] = {-2, -1, -1, 0};
    m_statusBar->SetStatusWidths(4, widths);
    SetStatusBar(m_statusBar);
    m_gameData = std::make_unique<GameDataViews>(*this, *m_vitals);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_gameData->OpenChannels(); }, ID_MENU_CHANNELS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_gameData->OpenGameDataLog(); }, ID_MENU_GAME_DATA);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_gameData->OpenGameInformation(); }, ID_MENU_GAME_INFORMATION);

    m_splitter->Unsplit(m_subWindow);

    // Keyboard navigation reaches the command field before the panes.
    m_input->MoveBeforeInTabOrder(m_splitter);

    m_output->Bind(wxEVT_CHAR, &Ombrel::OnOutputChar, this);
    m_output->Bind(wxEVT_SIZE, &Ombrel::OnOutputSize, this);
    m_input->Bind(wxEVT_KEY_DOWN, &Ombrel::OnInputKeyDown, this);
    m_input->Bind(wxEVT_TEXT_PASTE, &Ombrel::OnInputPaste, this);

    m_subWindowFilterLabel->Hide();
    m_subWindowFilter->Hide();
    m_applyButton->Hide();

    m_address = std::make_unique<wxIPV4address>();

    const wxTextAttr whiteOnBlack(wxColour(255, 255, 255), wxColour(0, 0, 0), wxNullFont);
    m_output->SetDefaultStyle(whiteOnBlack);
    m_subWindow->SetDefaultStyle(whiteOnBlack);

    m_session = std::make_unique<Session>(*this);
    m_config = OpenChosenSettings();
    ApplySettings();
    ShowRecentGames();
}

void Ombrel::FocusCommandField()
{
    wxTextCtrl* field = m_passwordInput->IsShown() ? m_passwordInput : m_input;
    // Without a window manager nothing gives the window the keyboard back but the window itself.
    if (!IsActive()) Raise();
    field->SetFocus();
}

wxBitmap Ombrel::GetBitmapResource(const wxString& name)
{
    return BuiltinPictureAmong(name, {"images/connect.png", "images/connect_greyed.png", "images/disconnect.png",
                                      "images/disconnect_greyed.png", "images/configure.png", "images/fonts.png",
                                      "images/view_bottom.png"});
}

wxIcon Ombrel::GetIconResource(const wxString& name) { return BuiltinIcon(name, "images/xconsole.png"); }

Ombrel* CreateMainWindow()
{
    // Opens maximised; 800 x 600, centred, is the size it is restored to.
    return new Ombrel(nullptr, 10000, _("Ombrel"), wxDefaultPosition, wxSize(800, 600),
                      wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMAXIMIZE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                          wxCLOSE_BOX | wxTAB_TRAVERSAL);
}
