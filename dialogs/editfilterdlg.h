#pragma once

#include "dialogs/dialogbase.h"
#include "scripting/ScriptErrorPlace.h"
#include "scripting/ScriptSet.h"

#include <wx/treebase.h>

#include <functional>
#include <map>

class wxCheckBox;
class wxComboBox;
class wxListEvent;
class wxListView;
class wxStaticText;
class wxTextAreaBase;
class wxTextCtrl;
class wxTextEntryBase;
class LuaEditor;
class wxTreeCtrl;
class wxTreeEvent;

// The script editor: the player's scripts in a tree of groups, and the name, Lua text and group of
// the one chosen. With none chosen, the fields make a new script. OK takes the edits (GetScripts);
// Cancel drops them; Save (Ctrl+S) hands them to the saver and goes on editing. Tree entries are renamed
// in place: a script's label is its name, a group's label renames the group for all its scripts. Below
// the text, the functions scripts can call, each with an example that a double-click puts in the text.
// A script's error is marked on its line, and the script is red in the tree.
class editFilterDlg : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(editFilterDlg);
    wxDECLARE_EVENT_TABLE();

public:
    editFilterDlg();
    editFilterDlg(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Scripts"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Scripts"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    void SetScripts(const ScriptSet& scripts);
    const ScriptSet& GetScripts() const { return m_scripts; }
    // With a screen reader the script is a plain text field, which the reader can read: the coloured
    // editor draws itself and offers a reader nothing. Called before Create.
    void SetPlainText(bool plain) { m_plainText = plain; }

    // Shows this script in the fields (-1: none, the fields make a new one).
    void SelectScript(int index);

    // Saves the scripts (Save, Ctrl+S) and returns them as they are kept then (a script that failed to
    // load is switched off).
    using Saver = std::function<ScriptSet(const ScriptSet&)>;
    void SetSaver(Saver saver) { m_saver = std::move(saver); }
    // The last error of each script, by its name.
    using Errors = std::map<wxString, ScriptErrorPlace>;
    void ShowErrors(const Errors& errors);
    // Takes the edits and saves them through the saver.
    void Save();

    bool TransferDataFromWindow() override;

    void OnTreeSelChanged(wxTreeEvent& event);
    void OnTreeEndLabelEdit(wxTreeEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnScriptOnClick(wxCommandEvent& event);
    void OnGroupOnClick(wxCommandEvent& event);
    void OnNewClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);
    void OnFunctionActivated(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    // Takes what the fields hold into the script they show; false when they hold nothing to keep.
    bool Commit();
    void FillTree();
    void ShowFields();
    wxString GroupShown() const;
    void MarkError();

    ScriptSet m_scripts;
    int m_current = -1;
    bool m_filling = false;
    wxTreeCtrl* m_tree = nullptr;
    wxTextCtrl* m_name = nullptr;
    bool m_plainText = false;
    wxTextEntryBase* m_body = nullptr;    // the script's text, in whichever control holds it
    LuaEditor* m_lua = nullptr;           // the coloured editor, unless the text is plain
    wxTextCtrl* m_plain = nullptr;        // or the plain text field
    wxStaticText* m_error = nullptr;      // the shown script's error, in words
    wxListView* m_functions = nullptr;
    Saver m_saver;
    Errors m_errors;
    wxComboBox* m_group = nullptr;
    wxCheckBox* m_scriptOn = nullptr;
    wxCheckBox* m_groupOn = nullptr;
};
