// The script editor as the player uses it: the tree of groups and scripts, writing a new script,
// renaming, regrouping and switching off, OK keeping and Cancel dropping the edits.
#include "dialogs/LuaEditor.h"
#include "dialogs/ScriptEditorIds.h"
#include "dialogs/editfilterdlg.h"
#include "scripting/ScriptFunctions.h"
#include "tests/support/ScriptTestHost.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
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

    // The editor as it opens, with the coloured script editor or (for a screen reader) a plain text field.
    editFilterDlg* Open(bool plainText = false)
    {
        auto* dialog = new editFilterDlg;
        dialog->SetPlainText(plainText);
        dialog->Create(frame);
        dialog->SetScripts(scripts);
        tree = FindById<wxTreeCtrl>(dialog, ID_SCRIPT_TREE);
        name = FindById<wxTextCtrl>(dialog, ID_SCRIPT_NAME);
        body = FindById<LuaEditor>(dialog, ID_SCRIPT_BODY);
        group = FindById<wxComboBox>(dialog, ID_SCRIPT_GROUP);
        EXPECT_TRUE(tree && name && group && (body || plainText));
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
            const bool failed = tree->GetItemTextColour(child) == wxColour(192, 0, 0);
            entries.push_back(prefix + tree->GetItemText(child) + (off ? "-" : "") + (failed ? "!" : ""));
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
    LuaEditor* body = nullptr;
    wxComboBox* group = nullptr;
};

TEST_F(ScriptEditorTest, ShowsThePlayersScriptsInTheirGroups)
{
    editFilterDlg* dialog = Open();
    EXPECT_EQ(dialog->GetId(), 10037);
    EXPECT_EQ(dialog->GetTitle(), "Scripts");
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_TRUE(tree->HasFlag(wxTR_EDIT_LABELS));
    EXPECT_GE(body->GetSize().x, 500);
    EXPECT_GE(body->GetSize().y, 300);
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

// The script reads as Lua: in a fixed-width font, with line numbers, keywords, strings, comments and the
// client's own functions each in their colours; the functions are listed with an example each, which an
// activation (double-click, Enter) puts in the script on a line of its own.
TEST_F(ScriptEditorTest, TheScriptIsColouredLuaAndTheFunctionsAreAtHand)
{
    editFilterDlg* dialog = Open();
    for (const char* label : {"Script Name", "Script (Lua)"})
        EXPECT_NE(dialog->FindWindowByLabel(label), nullptr) << label;
    EXPECT_EQ(dialog->FindWindowByLabel("Filter Name"), nullptr);
    EXPECT_EQ(body->GetLexer(), wxSTC_LEX_LUA);
    EXPECT_TRUE(body->StyleGetFont(wxSTC_STYLE_DEFAULT).IsFixedWidth());
    EXPECT_EQ(body->GetMarginType(0), wxSTC_MARGIN_NUMBER);
    EXPECT_GT(body->GetMarginWidth(0), 0);

    body->SetValue("local n = 1 -- count\nsend(\"look\")\nstring.rep(\"x\", n)");
    body->Colourise(0, -1);
    const wxString text = body->GetValue();
    const struct
    {
        const char* at;
        int style;
    } styles[] = {{"local", wxSTC_LUA_WORD},         {"1 --", wxSTC_LUA_NUMBER},   {"-- count", wxSTC_LUA_COMMENTLINE},
                  {"send", wxSTC_LUA_WORD3},         {"\"look", wxSTC_LUA_STRING}, {"string.rep", wxSTC_LUA_WORD2}};
    for (const auto& each : styles)
        EXPECT_EQ(body->GetStyleAt(text.Find(each.at)), each.style) << each.at;

    auto* functions = FindById<wxListView>(dialog, ID_SCRIPT_FUNCTIONS);
    ASSERT_NE(functions, nullptr);
    ASSERT_EQ(static_cast<size_t>(functions->GetItemCount()), kScriptFunctionCount);
    long sendRow = -1;
    for (long row = 0; row < functions->GetItemCount(); ++row) {
        EXPECT_FALSE(functions->GetItemText(row, 1).empty()) << functions->GetItemText(row);
        if (functions->GetItemText(row) == "send(text)") sendRow = row;
    }
    ASSERT_GE(sendRow, 0);
    body->SetValue("local n = 1");
    body->DocumentEnd();
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, ID_SCRIPT_FUNCTIONS);
    activate.SetEventObject(functions);
    activate.SetIndex(sendRow);
    functions->ProcessWindowEvent(activate);
    EXPECT_EQ(body->GetValue(), "local n = 1\nsend(\"look\")");
    dialog->Destroy();
}

// Each function offered is one the scripts really have, and each example runs as it stands.
TEST(ScriptFunctions, EveryOneListedIsThereAndItsExampleRuns)
{
    testsupport::RecordingHost host;
    ScriptEngine engine(host);
    wxString probe = "local missing = {}\n";
    for (size_t i = 0; i < kScriptFunctionCount; ++i)
        probe += wxString::Format("if %s == nil then missing[#missing + 1] = '%s' end\n", kScriptFunctions[i].name,
                                  kScriptFunctions[i].name);
    probe += "echo('missing: ' .. table.concat(missing, ','))";
    engine.Load(testsupport::OneScript("Probe", probe));
    EXPECT_EQ(host.events, std::vector<wxString>{"echo:missing: "});

    for (size_t i = 0; i < kScriptFunctionCount; ++i) {
        const ScriptFunction& function = kScriptFunctions[i];
        SCOPED_TRACE(function.name);
        // The tables hold what the game told: an example that reads them needs a game that told it.
        if (wxString(function.example).Contains("gmcp.") || wxString(function.example).Contains("msdp.")) continue;
        testsupport::RecordingHost runs;
        ScriptEngine fresh(runs);
        fresh.Load(testsupport::OneScript("Example", wxString::FromUTF8(function.example)));
        EXPECT_TRUE(fresh.LoadFailures().empty()) << function.example;
    }
}

// The error of a script is marked on its line with its message, and the script is red in the tree; errors
// of other scripts leave the one shown unmarked.
TEST_F(ScriptEditorTest, AnErrorIsMarkedOnItsLineWithItsMessage)
{
    scripts.scripts[1].body = "alias('^l$', function()\n  send('get all')\n  sned('oops')\nend)";
    editFilterDlg* dialog = Open();
    editFilterDlg::Errors errors;
    errors["Loot"] = ScriptErrorPlace{"Loot", 3, "attempt to call a nil value (global 'sned')"};
    dialog->ShowErrors(errors);
    EXPECT_EQ(Tree(), (std::vector<wxString>{"Chat", "Chat/Tells", "Combat-", "Combat/Loot!", "Alone"}));
    Choose("Tells");
    EXPECT_EQ(body->MarkedLine(), 0);
    Choose("Loot");
    EXPECT_EQ(body->MarkedLine(), 3);
    EXPECT_EQ(body->AnnotationGetText(2), "attempt to call a nil value (global 'sned')");
    // A line past the end (the text changed since) marks the last line.
    errors["Loot"].line = 40;
    dialog->ShowErrors(errors);
    EXPECT_EQ(body->MarkedLine(), 4);
    dialog->ShowErrors(editFilterDlg::Errors());
    EXPECT_EQ(body->MarkedLine(), 0);
    EXPECT_EQ(body->AnnotationGetText(3), "");
    dialog->Destroy();
}

// With a screen reader the script is a plain text field, which the reader reads (the coloured editor gives
// it nothing); the error is told in words under it, and the functions' examples go in all the same.
TEST_F(ScriptEditorTest, ForAScreenReaderTheScriptIsPlainTextAndTheErrorIsInWords)
{
    scripts.scripts[1].body = "alias('^l$', function()\n  sned('oops')\nend)";
    editFilterDlg* dialog = Open(true);
    auto* text = FindById<wxTextCtrl>(dialog, ID_SCRIPT_BODY);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_TRUE(text->GetFont().IsFixedWidth());
    auto* error = FindById<wxStaticText>(dialog, ID_SCRIPT_ERROR);
    ASSERT_NE(error, nullptr);

    editFilterDlg::Errors errors;
    errors["Loot"] = ScriptErrorPlace{"Loot", 2, "attempt to call a nil value (global 'sned')"};
    dialog->ShowErrors(errors);
    Choose("Loot");
    EXPECT_EQ(text->GetValue(), "alias('^l$', function()\n  sned('oops')\nend)");
    EXPECT_EQ(error->GetLabelText(), "Line 2: attempt to call a nil value (global 'sned')");
    Choose("Tells");
    EXPECT_EQ(error->GetLabelText(), "");

    text->ChangeValue("local n = 1");
    text->SetInsertionPoint(3);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, ID_SCRIPT_FUNCTIONS);
    activate.SetIndex(4);   // send(text)
    FindById<wxListView>(dialog, ID_SCRIPT_FUNCTIONS)->ProcessWindowEvent(activate);
    EXPECT_EQ(text->GetValue(), wxString("local n = 1\n") + kScriptFunctions[4].example);
    EXPECT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_EQ(dialog->GetScripts().scripts[0].body, wxString("local n = 1\n") + kScriptFunctions[4].example);
    dialog->Destroy();
}
