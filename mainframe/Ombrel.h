#pragma once

#include "app/SettingsStore.h"
#include "connection/CommandHistory.h"
#include "connection/ReceivePath.h"
#include "connection/ReceivedHistory.h"
#include "filter/PaneFilter.h"

#include <wx/frame.h>

#include <deque>
#include <memory>

class OutputView;
class wxButton;
class wxIPV4address;
class wxSocketBase;
class wxSocketClient;
class wxSocketEvent;
class wxSplitterWindow;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;

// The main window: output pane, sub-window, command field, and the connection to the game.
class Ombrel : public wxFrame, public SettingsOwner
{
    wxDECLARE_CLASS(Ombrel);
    wxDECLARE_EVENT_TABLE();

public:
    Ombrel();
    Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
           long style);
    ~Ombrel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    // The received-text history, one entry per read, exactly the text that was shown.
    ReceivedHistory* GetMudOutput() { return m_mudOutput.get(); }
    SettingsStore* GetSettingsStore() override { return m_config.get(); }
    void ReplaceSettingsStore(std::unique_ptr<SettingsStore> store) override { m_config = std::move(store); }

    // Main window commands.
    void OnMenuitem1Click(wxCommandEvent& event);   // Exit
    void OnMenuitem2Click(wxCommandEvent& event);   // Hide/Show SubWindow
    void OnTool5Click(wxCommandEvent& event);       // Toggle Subwindow tool
    void OnSetFontClick(wxCommandEvent& event);
    void OnTextctrlContentInserted(wxCommandEvent& event);

    // Other windows.
    void OnMenuClick(wxCommandEvent& event);        // File, Connections
    void OnMenuitem3Click(wxCommandEvent& event);   // Options, New Filter Window
    void OnMenuitem4Click(wxCommandEvent& event);   // Options, Preferences
    void OnTool2Click(wxCommandEvent& event);       // Preferences tool
    void OnAboutClick(wxCommandEvent& event);
    void OnApplyClick(wxCommandEvent& event);       // fills the sub-window from its filter

    // Connection and receive path.
    void OnToolClick(wxCommandEvent& event);        // Connect tool: Quick Connect, then connect
    void OnMenuitem5Click(wxCommandEvent& event);   // File, Quick Connect
    void OnDisconnectClick(wxCommandEvent& event);
    void OnSocketEvent(wxSocketEvent& event);

    // Command input.
    void OnInputEnter(wxCommandEvent& event);
    void OnInputKeyDown(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);               // keys pressed in the output pane
    void OnOutputChar(wxKeyEvent& event);

    // Opens a connection to the address; false (after telling the player) when it failed at once.
    bool ConnectTo(const wxIPV4address& address);
    bool IsConnected() const { return m_connected; }

private:
    void ReceiveAvailable(wxSocketBase& socket);
    void SetConnectedState();
    void SetDisconnectedState();
    void CloseSocket();
    void QueueReport(const wxString& message);
    void ShowQueuedReports();
    bool SendLine(const wxString& line);

    bool IsSubWindowShown() const;
    void ToggleSubWindow();
    void SetSubWindowToolPicture(const wxString& file);

    wxSplitterWindow* m_splitter;
    OutputView* m_output;
    OutputView* m_subWindow;
    wxTextCtrl* m_input;
    wxToolBar* m_toolBar;
    wxStaticText* m_subWindowFilterLabel;
    wxTextCtrl* m_subWindowFilter;
    wxButton* m_applyButton;
    wxStatusBar* m_statusBar;
    wxSocketClient* m_socket;
    std::unique_ptr<wxIPV4address> m_address;
    std::unique_ptr<ReceivedHistory> m_mudOutput;
    std::unique_ptr<SettingsStore> m_config;

    bool m_connected = false;
    // Each socket carries its number: notifications of a replaced socket are recognised and ignored.
    size_t m_socketNumber = 0;
    ReceivePath m_receivePath;
    std::deque<wxString> m_reports;   // telnet reports waiting to be shown, one box at a time
    bool m_showingReport = false;
    CommandHistory m_commandHistory;
    std::unique_ptr<PaneFilter> m_capture;   // while the sub-window captures
};
