#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>

class FindBar;
class GamePanel;
class OutputView;
class PaneFilter;
class wxGauge;
class wxBoxSizer;
class wxTextCtrl;
class wxToolBar;

// A window that shows again, through a line filter, everything received so far.
class FilterWindow : public wxFrame
{
    wxDECLARE_CLASS(FilterWindow);
    wxDECLARE_EVENT_TABLE();

public:
    FilterWindow();
    FilterWindow(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style);
    ~FilterWindow() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    OutputView* GetOutputWindow() const { return m_output; }
    // The tab whose game the window shows; its name goes in the title when there are several.
    void ShowGame(GamePanel* game, const wxString& gameName);
    GamePanel* Game() const { return m_game.get(); }
    // The find bar above the pane (Ctrl+F, the pane's menu).
    FindBar* Finder() const { return m_findBar; }
    // The title the window was opened with, without its filter and game.
    const wxString& Name() const { return m_name; }
    // Shows the lines that contain text, as Enter in the filter field would.
    void Filter(const wxString& text);
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    void OnTextctrl7Enter(wxCommandEvent& event);   // shows the history through the filter, then follows it
    // Until the window has shown all that the history held when its filter was set.
    bool Replaying() const;
    // The main window's palette changed: the text shown from now on follows it.
    void PaletteChanged();
    void OnTool3Click(wxCommandEvent& event);       // hides or shows the filter field
    void OnTool4Click(wxCommandEvent& event);       // opens the filter script editor
    void OnSetFontClick(wxCommandEvent& event);
    void OnTool8Click(wxCommandEvent& event);       // switches staying on top
    void OnContextMenu(wxContextMenuEvent& event);

private:
    void ShowProgress(double done);
    // Its name, the filter it shows and, among several tabs, the game.
    void ShowTitle();
    void OnCharHook(wxKeyEvent& event);

    wxBoxSizer* m_sizer;
    OutputView* m_output;
    wxGauge* m_progress;
    FindBar* m_findBar = nullptr;
    std::unique_ptr<PaneFilter> m_filter;
    wxTextCtrl* m_filterText;
    wxToolBar* m_toolBar;
    bool m_onTop;
    wxWeakRef<GamePanel> m_game;
    wxString m_name;
    wxString m_gameName;
    wxString m_filterShown;
};
