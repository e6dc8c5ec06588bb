/*
 * Edits a ScriptSet held in m_scripts, of which one script, at index m_current, is shown in the
 * fields; -1 means the fields describe a script not yet in the set. Typed text reaches the set
 * only through Commit, so a handler that moves to another script, saves or renames commits first.
 * FillTree and ShowFields then carry the set back to the tree and the fields. While they run,
 * m_filling tells the handlers that a change comes from the program and not from the player. Tree
 * entries hold indexes into the set, so the tree has to be rebuilt whenever scripts move.
 */
#include "dialogs/editfilterdlg.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/LuaEditor.h"
#include "dialogs/ScriptEditorIds.h"
#include "scripting/ScriptFunctions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace {

// What a tree entry stands for: a script (its index) or a group (index -1).
class EntryData : public wxTreeItemData
{
public:
    EntryData(int index, const wxString& group) : script(index), group(group) {}
    // Position in the set's scripts when the tree was last filled; erasing a script makes the
    // later ones stale until FillTree runs again.
    int script;
    // For a script, the group it is in; empty for a script outside any group, which hangs directly
    // from the hidden root.
    wxString group;
};

// Gives null for an invalid item and for the root, which carries no data. The cast holds because
// FillTree attaches nothing but EntryData. The tree owns the result and deletes it with the item,
// so it must not be used after FillTree.
const EntryData* Entry(const wxTreeCtrl* tree, const wxTreeItemId& item)
{
    return item.IsOk() ? static_cast<const EntryData*>(tree->GetItemData(item)) : nullptr;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(editFilterDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(editFilterDlg, wxDialog)
    EVT_TREE_SEL_CHANGED(ID_SCRIPT_TREE, editFilterDlg::OnTreeSelChanged)
    EVT_TREE_END_LABEL_EDIT(ID_SCRIPT_TREE, editFilterDlg::OnTreeEndLabelEdit)
    EVT_TEXT(ID_SCRIPT_NAME, editFilterDlg::OnNameText)
    EVT_CHECKBOX(ID_SCRIPT_ON, editFilterDlg::OnScriptOnClick)
    EVT_CHECKBOX(ID_SCRIPT_GROUP_ON, editFilterDlg::OnGroupOnClick)
    EVT_BUTTON(ID_SCRIPT_NEW, editFilterDlg::OnNewClick)
    EVT_BUTTON(ID_SCRIPT_DELETE, editFilterDlg::OnDeleteClick)
    EVT_LIST_ITEM_ACTIVATED(ID_SCRIPT_FUNCTIONS, editFilterDlg::OnFunctionActivated)
    EVT_CHAR_HOOK(editFilterDlg::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

editFilterDlg::editFilterDlg()
{
    Init();
}

editFilterDlg::editFilterDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool editFilterDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void editFilterDlg::Init()
{
    m_scripts = ScriptSet();
    m_current = -1;
}

void editFilterDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 2, 0, 0);
    top->AddGrowableCol(1);
    SetSizer(top);

    auto* treeColumn = new wxBoxSizer(wxVERTICAL);
    top->Add(treeColumn, 0, wxEXPAND, 0);
    m_tree = new wxTreeCtrl(this, ID_SCRIPT_TREE, wxDefaultPosition, wxSize(100, 100),
                            wxTR_EDIT_LABELS | wxTR_HIDE_ROOT, wxDefaultValidator, "treeCtrl");
    SetAccessibleName(m_tree, _("Scripts"));
    treeColumn->Add(m_tree, 1, wxEXPAND | wxALL, 5);
    auto* treeButtons = new wxBoxSizer(wxHORIZONTAL);
    treeColumn->Add(treeButtons, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
    treeButtons->Add(new wxButton(this, ID_SCRIPT_NEW, _("&New")), 0, wxLEFT | wxRIGHT, 2);
    treeButtons->Add(new wxButton(this, ID_SCRIPT_DELETE, _("&Delete")), 0, wxLEFT | wxRIGHT, 2);

    auto* side = new wxBoxSizer(wxVERTICAL);
    top->Add(side, 0, wxFIXED_MINSIZE, 0);
    side->Add(new wxStaticText(this, wxID_STATIC, _("Script Name"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_LEFT | wxALL, 5);
    m_name = new wxTextCtrl(this, ID_SCRIPT_NAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "text");
    side->Add(m_name, 0, wxEXPAND | wxALL, 5);
    side->Add(new wxStaticText(this, wxID_STATIC, _("Script (Lua)"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_LEFT | wxALL, 5);
    // The text control is kept under two types: m_body to read and set the text whichever control
    // is in use, and this window pointer for naming and layout, which a text entry interface does
    // not offer.
    wxWindow* body = nullptr;
    if (m_plainText) {
        m_plain = new wxTextCtrl(this, ID_SCRIPT_BODY, wxEmptyString, wxDefaultPosition, wxSize(600, 330),
                                 wxTE_MULTILINE | wxTE_DONTWRAP);
        m_plain->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
        m_body = m_plain;
        body = m_plain;
    } else {
        m_lua = new LuaEditor(this, ID_SCRIPT_BODY, wxSize(600, 330));
        m_body = m_lua;
        body = m_lua;
    }
    body->SetName(_("Script (Lua)"));
    side->Add(body, 0, wxEXPAND | wxALL, 5);
    // The fixed width keeps the layout still when the message changes, and a long message is cut
    // with an ellipsis.
    m_error = new wxStaticText(this, ID_SCRIPT_ERROR, wxEmptyString, wxDefaultPosition,
                               wxSize(600, GetCharHeight() + 4), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    m_error->SetForegroundColour(wxColour(176, 0, 0));
    side->Add(m_error, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    side->Add(new wxStaticText(this, wxID_STATIC, _("Functions scripts can call (double-click puts the example in "
                                                    "the script)")),
              0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);
    m_functions = new wxListView(this, ID_SCRIPT_FUNCTIONS, wxDefaultPosition, wxSize(600, 120),
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    m_functions->AppendColumn(_("Function"));
    m_functions->AppendColumn(_("Example"));
    // Rows go in in table order, so a row number is also the index into kScriptFunctions.
    // OnFunctionActivated relies on that; sorting the list would make it insert the wrong example.
    for (std::size_t i = 0; i < kScriptFunctionCount; ++i) {
        const long row = m_functions->InsertItem(static_cast<long>(i), kScriptFunctions[i].call);
        m_functions->SetItem(row, 1, wxString::FromUTF8(kScriptFunctions[i].example));
    }
    // Autosizing measures the rows present, so it comes after the list is filled.
    m_functions->SetColumnWidth(0, wxLIST_AUTOSIZE);
    m_functions->SetColumnWidth(1, wxLIST_AUTOSIZE);
    side->Add(m_functions, 0, wxEXPAND | wxALL, 5);

    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    side->Add(switches, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    m_scriptOn = new wxCheckBox(this, ID_SCRIPT_ON, _("Script on"));
    m_scriptOn->SetValue(true);
    switches->Add(m_scriptOn, 0, wxALL, 5);
    m_groupOn = new wxCheckBox(this, ID_SCRIPT_GROUP_ON, _("Group on"));
    m_groupOn->SetValue(true);
    switches->Add(m_groupOn, 0, wxALL, 5);
    switches->AddStretchSpacer();
    auto* save = new wxButton(this, wxID_SAVE, _("&Save"));
    save->SetToolTip(_("Saves the scripts and runs them; the editor stays open (Ctrl+S)"));
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
    switches->Add(save, 0, wxALL, 5);

    auto* outer = new wxGridSizer(2, 1, 0, 0);
    side->Add(outer, 0, wxEXPAND | wxALL, 5);
    auto* inner = new wxGridSizer(2, 2, 0, 0);
    outer->Add(inner, 0, wxEXPAND | wxALL, 5);
    inner->Add(new wxStaticText(this, wxID_STATIC, _("Select a script group or name a new one"), wxDefaultPosition,
                                wxDefaultSize, 0, "staticText"),
               0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inner->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
    m_group = new wxComboBox(this, ID_SCRIPT_GROUP, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                             wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    inner->Add(m_group, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    inner->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->Realize();

    // Needs both the tree and the group box, so it stays at the end.
    FillTree();
}

// Call after Create, since the tree and the fields must exist. Text still in the fields is
// dropped, not committed: it belongs to the set being replaced.
void editFilterDlg::SetScripts(const ScriptSet& scripts)
{
    m_scripts = scripts;
    m_current = -1;
    FillTree();
    ShowFields();
}

// Trimmed, so that " Combat " and "Combat" are the same group.
wxString editFilterDlg::GroupShown() const
{
    return m_group->GetValue().Strip(wxString::both);
}

// Rebuilds the tree and the group choices from the set, leaving the name, text and switches alone,
// so it can run while the player is typing. Each group is followed by a pass over all scripts that
// picks its members, which keeps their order in the set. All EntryData from before is deleted
// here.
void editFilterDlg::FillTree()
{
    m_filling = true;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(_("Scripts"));
    wxTreeItemId selected;
    for (const wxString& group : m_scripts.Groups()) {
        wxTreeItemId parent = root;
        if (!group.empty()) {
            parent = m_tree->AppendItem(root, group, -1, -1, new EntryData(-1, group));
            if (m_scripts.groupsOff.count(group)) m_tree->SetItemTextColour(parent, *wxLIGHT_GREY);
        }
        for (size_t i = 0; i < m_scripts.scripts.size(); ++i) {
            const Script& script = m_scripts.scripts[i];
            if (script.group != group) continue;
            const wxTreeItemId item =
                m_tree->AppendItem(parent, script.name, -1, -1, new EntryData(static_cast<int>(i), group));
            // An error outranks the grey of a script that does not run. Errors are found by name,
            // so scripts sharing a name are all shown red.
            if (m_errors.count(script.name))
                m_tree->SetItemTextColour(item, wxColour(192, 0, 0));
            else if (!m_scripts.Runs(script))
                m_tree->SetItemTextColour(item, *wxLIGHT_GREY);
            if (static_cast<int>(i) == m_current) selected = item;
        }
        // The root is hidden and cannot be expanded; only group entries are.
        if (parent != root) m_tree->Expand(parent);
    }
    // Selecting raises a selection event as a click would; m_filling makes OnTreeSelChanged ignore
    // it, or each fill would lead to another.
    if (selected.IsOk()) m_tree->SelectItem(selected);
    const wxString typed = m_group->GetValue();   // setting the choices clears the text
    m_group->Set(std::vector<wxString>());
    for (const wxString& group : m_scripts.Groups())
        if (!group.empty()) m_group->Append(group);
    m_group->ChangeValue(typed);
    m_filling = false;
}

// Overwrites the fields from the current script, or empties them when there is none, so anything
// worth keeping must be committed before. ChangeValue is used because, unlike SetValue, it sends
// no text event.
void editFilterDlg::ShowFields()
{
    m_filling = true;
    const Script* script = m_current >= 0 ? &m_scripts.scripts[static_cast<size_t>(m_current)] : nullptr;
    m_name->ChangeValue(script ? script->name : wxString());
    m_body->ChangeValue(script ? script->body : wxString());
    m_group->ChangeValue(script ? script->group : wxString());
    m_scriptOn->SetValue(script ? script->enabled : true);
    m_groupOn->SetValue(!m_scripts.groupsOff.count(script ? script->group : GroupShown()));
    // Otherwise Undo could bring the previous script's text into this one.
    if (m_lua) m_lua->EmptyUndoBuffer();
    MarkError();
    m_filling = false;
}

void editFilterDlg::MarkError()
{
    const Script* script = m_current >= 0 ? &m_scripts.scripts[static_cast<size_t>(m_current)] : nullptr;
    const auto error = script ? m_errors.find(script->name) : m_errors.end();
    if (error == m_errors.end()) {
        if (m_lua) m_lua->ClearError();
        m_error->SetLabelText(wxString());
        return;
    }
    const ScriptErrorPlace& place = error->second;
    if (m_lua) m_lua->MarkError(place.line, place.message);
    m_error->SetLabelText(place.line > 0 ? wxString::Format(_("Line %d: %s"), place.line, place.message)
                                         : place.message);
}

// Refreshes only the tree and the error mark. ShowFields would replace what the player has typed
// since the last Commit.
void editFilterDlg::ShowErrors(const Errors& errors)
{
    m_errors = errors;
    FillTree();
    MarkError();
}

void editFilterDlg::Save()
{
    Commit();
    // Without a saver the edits still reach m_scripts, where GetScripts finds them.
    if (!m_saver) return;
    m_scripts = m_saver(m_scripts);
    // The index is carried over to the returned set, so the saver has to keep the scripts in their
    // order; only a set grown too short is caught here.
    if (m_current >= static_cast<int>(m_scripts.scripts.size())) m_current = -1;
    FillTree();
    m_filling = true;
    // Only the switch is read back, since the saver may have turned the script off. Leaving the
    // text alone keeps the caret and the undo history.
    if (m_current >= 0) m_scriptOn->SetValue(m_scripts.scripts[static_cast<size_t>(m_current)].enabled);
    m_filling = false;
    MarkError();
}

bool editFilterDlg::Commit()
{
    const wxString name = m_name->GetValue().Strip(wxString::both);
    if (m_current < 0) {
        // A group or a switch alone does not make a script: it takes a name that is not blank, or
        // some text.
        if (name.empty() && m_body->GetValue().empty()) return false;
        m_scripts.scripts.push_back(Script());
        m_current = static_cast<int>(m_scripts.scripts.size() - 1);
    }
    // Taken after push_back, which may move the scripts and leave an earlier reference dangling.
    Script& script = m_scripts.scripts[static_cast<size_t>(m_current)];
    // A blank name becomes a numbered one counted from 1: the script at index 2 is called "Script
    // 3".
    script.name = name.empty() ? wxString::Format(_("Script %d"), m_current + 1) : name;
    script.body = m_body->GetValue();
    script.group = GroupShown();
    script.enabled = m_scriptOn->GetValue();
    if (m_groupOn->GetValue())
        m_scripts.groupsOff.erase(script.group);
    else
        m_scripts.groupsOff.insert(script.group);
    return true;
}

void editFilterDlg::SelectScript(int index)
{
    // Committing may append a new script, but only at the end, so index still means the same
    // script. With three scripts and a new one typed, choosing index 1 first stores the new one at
    // 3, then shows 1.
    Commit();
    m_current = index >= 0 && static_cast<size_t>(index) < m_scripts.scripts.size() ? index : -1;
    FillTree();
    if (m_current < 0) m_tree->UnselectAll();
    ShowFields();
}

bool editFilterDlg::TransferDataFromWindow()
{
    // The dialog's standard OK handling calls this before closing, and Cancel does not, so the
    // last edits are taken only on OK. Returning false would keep the dialog open.
    Commit();
    return true;
}

void editFilterDlg::OnTreeSelChanged(wxTreeEvent& event)
{
    // Selections made by FillTree itself stop here.
    if (m_filling) return;
    const EntryData* entry = Entry(m_tree, event.GetItem());
    if (!entry) return;
    if (entry->script >= 0) {
        // Filling the tree again in the middle of its own selection event confuses GTK: later.
        const int index = entry->script;
        // The lambda takes the index, not entry, which is deleted with its item when the tree is
        // filled again.
        CallAfter([this, index] { SelectScript(index); });
        return;
    }
    m_filling = true;
    m_groupOn->SetValue(!m_scripts.groupsOff.count(entry->group));
    m_filling = false;
}

void editFilterDlg::OnTreeEndLabelEdit(wxTreeEvent& event)
{
    const EntryData* entry = Entry(m_tree, event.GetItem());
    const wxString label = event.GetLabel().Strip(wxString::both);
    if (event.IsEditCancelled() || !entry || label.empty()) {
        event.Veto();
        return;
    }
    // Must come before the rename: the fields may show this very script, and committing later
    // would write its old name back. Commit leaves the tree alone, so entry stays valid.
    Commit();
    if (entry->script >= 0) {
        m_scripts.scripts[static_cast<size_t>(entry->script)].name = label;
    } else {
        // A label that is already another group's name merges the two groups.
        for (Script& script : m_scripts.scripts)
            if (script.group == entry->group) script.group = label;
        // The off mark is kept by group name, so it has to move to the new name or the group would
        // come back on.
        if (m_scripts.groupsOff.erase(entry->group)) m_scripts.groupsOff.insert(label);
    }
    event.Veto();   // the tree is filled again from the scripts, with the new label
    CallAfter([this] {
        FillTree();
        ShowFields();
    });
}

void editFilterDlg::OnNameText(wxCommandEvent&)
{
    // A script not yet in the set has no tree entry to follow the typing.
    if (m_filling || m_current < 0) return;
    const wxTreeItemId item = m_tree->GetSelection();
    const EntryData* entry = Entry(m_tree, item);
    // The selection may be a group while the fields still show a script, so the entry is checked
    // first. Only the label changes here; the set gets the name at Commit.
    if (entry && entry->script == m_current) m_tree->SetItemText(item, m_name->GetValue());
}

void editFilterDlg::OnScriptOnClick(wxCommandEvent&)
{
    // For a new script the switch just keeps its state until Commit creates the script.
    if (m_current < 0) return;
    Commit();
    FillTree();
}

void editFilterDlg::OnGroupOnClick(wxCommandEvent&)
{
    // With a group chosen in the tree, the switch is that group's; otherwise the shown script's group's.
    const EntryData* entry = Entry(m_tree, m_tree->GetSelection());
    if (entry && entry->script < 0) {
        if (m_groupOn->GetValue())
            m_scripts.groupsOff.erase(entry->group);
        else
            m_scripts.groupsOff.insert(entry->group);
        FillTree();
        return;
    }
    if (m_current < 0) return;
    Commit();
    FillTree();
}

void editFilterDlg::OnNewClick(wxCommandEvent&)
{
    // Read before SelectScript empties the fields, so that the new script starts in the group the
    // player was working in.
    const wxString group = GroupShown();
    SelectScript(-1);
    m_group->ChangeValue(group);
    m_name->SetFocus();
}

void editFilterDlg::OnDeleteClick(wxCommandEvent&)
{
    if (m_current < 0) return;
    // No Commit here, as the fields hold the script being erased. Later scripts move down one
    // (index 2 becomes 1 when 1 is deleted), so the tree must be filled again.
    m_scripts.scripts.erase(m_scripts.scripts.begin() + m_current);
    m_current = -1;
    FillTree();
    // Emptying the fields matters: with m_current at -1, text left in them would be added back as
    // a new script by the next Commit.
    ShowFields();
}

// A function's example goes in at the caret, on a line of its own, ready to be changed.
void editFilterDlg::OnFunctionActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= kScriptFunctionCount) return;
    const wxString example = wxString::FromUTF8(kScriptFunctions[row].example);
    if (m_lua) {
        // On a line with text, the example goes on a new line below it; on a blank line it goes in
        // at the caret.
        if (!m_lua->GetLineText(m_lua->GetCurrentLine()).Strip(wxString::both).empty()) {
            m_lua->LineEnd();
            m_lua->NewLine();
        }
        m_lua->AddText(example);
        m_lua->SetFocus();
        return;
    }
    long column = 0, line = 0;
    // The plain field has no line commands like the editor's, so the caret's line is worked out
    // from its position, and the end of that line from the text's length.
    m_plain->PositionToXY(m_plain->GetInsertionPoint(), &column, &line);
    const wxString text = m_plain->GetLineText(line);
    if (!text.Strip(wxString::both).empty()) {
        m_plain->SetInsertionPoint(m_plain->XYToPosition(static_cast<long>(text.length()), line));
        m_plain->WriteText("\n");
    }
    m_plain->WriteText(example);
    m_plain->SetFocus();
}

void editFilterDlg::OnCharHook(wxKeyEvent& event)
{
    // The hook sees keys before the focused control does. The modifiers must be Ctrl alone, so
    // Ctrl+Shift+S passes on.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'S') {
        Save();
        return;
    }
    // Without this no other key would reach the fields.
    event.Skip();
}
