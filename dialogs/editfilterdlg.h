#pragma once

#include "dialogs/dialogbase.h"
#include "scripting/ScriptSet.h"

#include <wx/treebase.h>

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

// The script editor: the player's scripts in a tree of groups, and the name, Lua text and group of
// the one chosen. With none chosen, the fields make a new script. OK takes the edits (GetScripts);
// Cancel drops them. Tree entries are renamed in place: a script's label is its name, a group's label
// renames the group for all its scripts.
class editFilterDlg : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(editFilterDlg);
    wxDECLARE_EVENT_TABLE();

public:
    editFilterDlg();
    editFilterDlg(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Filter Edit"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Filter Edit"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    void SetScripts(const ScriptSet& scripts);
    const ScriptSet& GetScripts() const { return m_scripts; }
    // Shows this script in the fields (-1: none, the fields make a new one).
    void SelectScript(int index);

    bool TransferDataFromWindow() override;

    void OnTreeSelChanged(wxTreeEvent& event);
    void OnTreeEndLabelEdit(wxTreeEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnScriptOnClick(wxCommandEvent& event);
    void OnGroupOnClick(wxCommandEvent& event);
    void OnNewClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);

private:
    // Takes what the fields hold into the script they show; false when they hold nothing to keep.
    bool Commit();
    void FillTree();
    void ShowFields();
    wxString GroupShown() const;

    ScriptSet m_scripts;
    int m_current = -1;
    bool m_filling = false;
    wxTreeCtrl* m_tree = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_body = nullptr;
    wxComboBox* m_group = nullptr;
    wxCheckBox* m_scriptOn = nullptr;
    wxCheckBox* m_groupOn = nullptr;
};
