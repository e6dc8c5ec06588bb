// The script editor as the player uses it: the tree of groups and scripts, writing a new script,
// renaming, regrouping and switching off, OK keeping and Cancel dropping the edits.
#include "dialogs/ScriptEditorIds.h"
#include "dialogs/editfilterdlg.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <vector>

namespace {

using testsupport::FindById;
using testsupport::ShowModalForReal;

Script Make(const wxString& name, const wxString& group, const wxString& body)
{
    Script script;
    script.name = name;
    script.group = group;
    script.body = body;
    return script;
}

class ScriptEditorTest : public testing::Test
{
protected:
    ScriptEditorTest() : frame(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        scripts.scripts.push_back(Make("Tells", "Chat", "trigger('tells you', function() end)"));
        scripts.scripts.push_back(Make("Loot", "Combat", "alias('^l$', function() send('get all') end)"));
        scripts.scripts.push_back(Make("Alone", "", "echo('hi')"));
        scripts.groupsOff.insert("Combat");
    }
    ~ScriptEditorTest() override { frame->Destroy(); }

    editFilterDlg* Open()
    {
        auto* dialog = new editFilterDlg(frame);
        dialog->SetScripts(scripts);
        tree = FindById<wxTreeCtrl>(dialog, ID_SCRIPT_TREE);
        name = FindById<wxTextCtrl>(dialog, ID_SCRIPT_NAME);
        body = FindById<wxTextCtrl>(dialog, ID_SCRIPT_BODY);
        group = FindById<wxComboBox>(dialog, ID_SCRIPT_GROUP);
        EXPECT_TRUE(tree && name && body && group);
        return dialog;
    }

    // The tree as "group/script" entries, with "-" after what is switched off.
    std::vector<wxString> Tree() const
    {
        std::vector<wxString> entries;
        Walk(tree->GetRootItem(), wxString(), entries);
        return entries;
    }
    void Walk(const wxTreeItemId& item, const wxString& prefix, std::vector<wxString>& entries) const
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie)) {
            const bool off = tree->GetItemTextColour(child) == *wxLIGHT_GREY;
            entries.push_back(prefix + tree->GetItemText(child) + (off ? "-" : ""));
            Walk(child, prefix + tree->GetItemText(child) + "/", entries);
        }
    }
    wxTreeItemId Find(const wxString& label) const
    {
        wxTreeItemId found;
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
                if (tree->GetItemText(c) == label) found = c;
                walk(c);
            }
        };
        walk(tree->GetRootItem());
        return found;
    }
    // Chooses an entry as a click would, and lets the editor show it.
    void Choose(const wxString& label)
    {
        tree->SelectItem(Find(label));
        testsupport::Pump(50);
    }

    wxFrame* frame;
    ScriptSet scripts;
    wxTreeCtrl* tree = nullptr;
    wxTextCtrl* name = nullptr;
    wxTextCtrl* body = nullptr;
    wxComboBox* group = nullptr;
};

TEST_F(ScriptEditorTest, ShowsThePlayersScriptsInTheirGroups)
{
    editFilterDlg* dialog = Open();
    EXPECT_EQ(dialog->GetId(), 10037);
    EXPECT_EQ(dialog->GetTitle(), "Filter Edit");
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_TRUE(tree->HasFlag(wxTR_EDIT_LABELS));
    EXPECT_TRUE(body->IsMultiLine());
    EXPECT_GE(body->GetSize().x, 500);
    EXPECT_GE(body->GetSize().y, 400);
    EXPECT_EQ(Tree(), (std::vector<wxString>{"Chat", "Chat/Tells", "Combat-", "Combat/Loot-", "Alone"}));
    EXPECT_EQ(group->GetCount(), 2u);
    EXPECT_TRUE(name->IsEmpty());

    Choose("Loot");
    EXPECT_EQ(name->GetValue(), "Loot");
    EXPECT_EQ(body->GetValue(), "alias('^l$', function() send('get all') end)");
    EXPECT_EQ(group->GetValue(), "Combat");
    EXPECT_TRUE(FindById<wxCheckBox>(dialog, ID_SCRIPT_ON)->GetValue());
    EXPECT_FALSE(FindById<wxCheckBox>(dialog, ID_SCRIPT_GROUP_ON)->GetValue());
    dialog->Destroy();
}

TEST_F(ScriptEditorTest, OkKeepsANewScriptRenamedRegroupedAndSwitchedOffCancelDropsThem)
{
    for (const int answer : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        editFilterDlg* dialog = Open();
        const int result = ShowModalForReal(dialog, [&] {
            // A new script: the fields with nothing chosen.
            name->SetValue("Hunger");
            body->SetValue("trigger('You are hungry', function() send('eat bread') end)");
            group->SetValue("Food");
            // Choosing another entry keeps what was typed.
            Choose("Tells");
            EXPECT_EQ(Tree(), (std::vector<wxString>{"Chat", "Chat/Tells", "Combat-", "Combat/Loot-", "Alone",
                                                     "Food", "Food/Hunger"}));
            name->SetValue("Tells to window");
            group->SetValue("Comms");
            Toggle(dialog, ID_SCRIPT_ON, false);
            Choose("Alone");
            Click(dialog, ID_SCRIPT_DELETE);
            Choose("Combat");
            Toggle(dialog, ID_SCRIPT_GROUP_ON, true);
            // Groups come in the order of their first scripts.
            EXPECT_EQ(Tree(), (std::vector<wxString>{"Comms", "Comms/Tells to window-", "Combat", "Combat/Loot",
                                                     "Food", "Food/Hunger"}));
            Click(dialog, answer);
        });
        EXPECT_EQ(result, answer);
        if (answer == wxID_OK) {
            const ScriptSet& edited = dialog->GetScripts();
            ASSERT_EQ(edited.scripts.size(), 3u);
            EXPECT_EQ(edited.scripts[0].name, "Tells to window");
            EXPECT_EQ(edited.scripts[0].group, "Comms");
            EXPECT_EQ(edited.scripts[0].body, "trigger('tells you', function() end)");
            EXPECT_FALSE(edited.scripts[0].enabled);
            EXPECT_EQ(edited.scripts[1].name, "Loot");
            EXPECT_EQ(edited.scripts[2].name, "Hunger");
            EXPECT_EQ(edited.scripts[2].group, "Food");
            EXPECT_EQ(edited.scripts[2].body, "trigger('You are hungry', function() send('eat bread') end)");
            EXPECT_TRUE(edited.groupsOff.empty());
        }
        dialog->Destroy();
    }
}

TEST_F(ScriptEditorTest, RenamingAGroupInTheTreeMovesAllItsScripts)
{
    editFilterDlg* dialog = Open();
    wxTreeEvent edit(wxEVT_TREE_END_LABEL_EDIT, tree, Find("Combat"));
    edit.SetLabel("Fights");
    tree->ProcessWindowEvent(edit);
    testsupport::Pump(50);
    EXPECT_EQ(Tree(), (std::vector<wxString>{"Chat", "Chat/Tells", "Fights-", "Fights/Loot-", "Alone"}));
    wxTreeEvent rename(wxEVT_TREE_END_LABEL_EDIT, tree, Find("Alone"));
    rename.SetLabel("On its own");
    tree->ProcessWindowEvent(rename);
    testsupport::Pump(50);
    EXPECT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_EQ(dialog->GetScripts().scripts[1].group, "Fights");
    EXPECT_EQ(dialog->GetScripts().scripts[2].name, "On its own");
    EXPECT_EQ(dialog->GetScripts().groupsOff, std::set<wxString>{"Fights"});
    dialog->Destroy();
}

} // namespace
