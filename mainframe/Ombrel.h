#pragma once

#include "app/SettingsStore.h"

#include <wx/arrstr.h>
#include <wx/frame.h>

#include <memory>

class OutputView;
class wxButton;
class wxIPV4address;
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
    wxArrayString* GetMudOutput() { return m_mudOutput.get(); }
    SettingsStore* GetSettingsStore() override { return m_config.get(); }

    // Main window commands.
    void OnMenuitem1Click(wxCommandEvent& event);   // Exit
    void OnMenuitem2Click(wxCommandEvent& event);   // Hide/Show SubWindow
    void OnTool5Click(wxCommandEvent& event);       // Toggle Subwindow tool
    void OnSetFontClick(wxCommandEvent& event);
    void OnTextctrlContentInserted(wxCommandEvent& event);

private:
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
    std::unique_ptr<wxArrayString> m_mudOutput;
    std::unique_ptr<SettingsStore> m_config;
};
