/*
 * Runs the Preferences dialog against a settings store in a temporary folder and checks both
 * directions: stored keys to controls on opening, controls to keys on OK. A test writes keys
 * through Config(), opens the dialog, changes controls as a user would and ends it with PressOk or
 * a cancel. Reopen() then replaces the store with one read from the file, so what follows shows
 * what was saved and not what memory still held. The remaining tests cover typing, a save that
 * fails, the palette, and how Quick Connect obeys its box.
 */
#include "dialogs/customcolours.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

// These must match the ids the dialog gives its controls, since the tests find controls by id.
// kSeparator and kCommandChar are text fields, the others check boxes.
const wxWindowID kUseColours = 10064, kUseCustomColours = 10065, kEnterRepeat = 10067, kLocalEcho = 10069,
                 kMultipleCommands = 10071, kQuickConnectSave = 10078, kSeparator = 10073, kCommandChar = 10074,
                 kOwnVoice = 10077, kAccessibleMode = 10062;

// Boxes that start ticked when their key is absent and are stored as "0" or "1" on OK. The tests
// loop over this table and rely on both, so a box that starts unticked, such as kOwnVoice, does
// not belong here.
const struct
{
    wxWindowID box;
    const char* key;
} kBoxes[] = {
    {kUseColours, "/Colours/UseColours"},     {kUseCustomColours, "/Colours/UseCustomColours"},
    {kEnterRepeat, "/Terminal/EnterRepeat"},  {kLocalEcho, "/Terminal/LocalEcho"},
    {kQuickConnectSave, "/General/QuickConnectSave"}, {kMultipleCommands, "/Terminal/MultipleCommands"},
};

class PreferencesTest : public testing::Test
{
protected:
    // The frame is never shown here; it serves as the parent through which the dialog reaches the
    // store.
    void SetUp() override { m_frame = new SettingsFrame(m_dir.File("ombrel.cfg")); }
    void TearDown() override { m_frame->Destroy(); }

    // The controls are filled while the dialog is built, so keys have to be written before this
    // call. The caller destroys the dialog.
    Preferences* Open() { return new Preferences(m_frame); }
    // The reference belongs to the current store and dies with it at Reopen(), so call this afresh
    // instead of keeping the result.
    wxFileConfig& Config() { return m_frame->Store().Config(); }
    // One character per byte of the file, and empty if there is no file yet.
    wxString FileText() { return ReadFileBytes(m_frame->Store().Path()); }

    static bool Checked(wxWindow* dialog, wxWindowID id) { return FindById<wxCheckBox>(dialog, id)->GetValue(); }
    static wxTextCtrl* Field(wxWindow* dialog, wxWindowID id) { return FindById<wxTextCtrl>(dialog, id); }
    // The "Command separator:" label, the static text just before the separator field.
    static wxWindow* SeparatorLabel(wxWindow* dialog)
    {
        wxWindow* field = Field(dialog, kSeparator);
        // Children are listed in the order they were created, so this finds the label as long as
        // the dialog creates it directly before the field. Null if the field comes first.
        wxWindowList& siblings = field->GetParent()->GetChildren();
        auto it = siblings.Find(field);
        return it && it->GetPrevious() ? it->GetPrevious()->GetData() : nullptr;
    }
    int PressOk(Preferences* dialog)
    {
        // OK is clicked from inside the modal loop, as it is the click that has to end it. The
        // dialog is left alive for the caller to inspect and destroy.
        return ShowModalForReal(dialog, [dialog] { Click(dialog, wxID_OK); });
    }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

} // namespace

TEST_F(PreferencesTest, AbsentKeysShowTheirDefaults)
{
    Preferences* dialog = Open();
    // Nothing has been written to the store, so these values are the dialog's own defaults.
    for (const auto& b : kBoxes) EXPECT_TRUE(Checked(dialog, b.box)) << b.key;
    EXPECT_FALSE(Checked(dialog, kOwnVoice));   // the screen reader speaks unless the player asks otherwise
    EXPECT_FALSE(Checked(dialog, kAccessibleMode));   // as the desktop says: no screen reader here
    EXPECT_TRUE(Field(dialog, kSeparator)->IsEmpty());
    EXPECT_TRUE(Field(dialog, kCommandChar)->IsEmpty());
    // Enabled because the box for multiple commands is ticked by default, and the field follows
    // that box.
    EXPECT_TRUE(Field(dialog, kSeparator)->IsEnabled());
    ASSERT_NE(SeparatorLabel(dialog), nullptr);
    EXPECT_EQ(SeparatorLabel(dialog)->GetLabel(), "Command separator:");
    EXPECT_TRUE(SeparatorLabel(dialog)->IsEnabled());
    // MUSH exit lists are warned of where the separator is chosen.
    const wxString tip = Field(dialog, kSeparator)->GetToolTipText();
    EXPECT_TRUE(tip.Contains("@open") && tip.Contains("\";;\"")) << tip;
    EXPECT_EQ(SeparatorLabel(dialog)->GetToolTipText(), tip);
    // Each one-character field shows its widest character whole, with the field's margins beside it.
    for (wxWindowID id : {kSeparator, kCommandChar}) {
        wxTextCtrl* field = Field(dialog, id);
        // With a "W" 14 pixels wide, for example, the field has to be at least 22 wide.
        EXPECT_GE(field->GetSize().x, field->GetTextExtent("W").x + 8) << id;
    }

    auto* global = FindById<wxRadioButton>(dialog, 10079);
    auto* perUser = FindById<wxRadioButton>(dialog, 10076);
    EXPECT_TRUE(global->GetValue());   // the store is not the per-user file
    EXPECT_FALSE(perUser->GetValue());
    EXPECT_TRUE(global->IsEnabled());
    EXPECT_TRUE(perUser->IsEnabled());
    dialog->Destroy();
    EXPECT_FALSE(wxFileExists(m_frame->Store().Path()));   // reading wrote nothing
}

TEST_F(PreferencesTest, StoredValuesAreShownAndUnreadableNumbersGiveTheDefault)
{
    // Three kinds of stored text: "0" unticks a box, "2" ticks it like "1", and "no" is not a
    // number, so EnterRepeat falls back to its default, ticked.
    Config().Write("/Colours/UseColours", "0");
    Config().Write("/Colours/UseCustomColours", "2");
    Config().Write("/Terminal/EnterRepeat", "no");
    Config().Write("/Terminal/MultipleCommands", "0");
    // The spelling of this key is part of the file format; another spelling would lose the
    // separator in existing files.
    Config().Write("/Terminal/CommandSeperator", ";");
    Config().Write("/Terminal/CommandChar", "#");
    Preferences* dialog = Open();
    EXPECT_FALSE(Checked(dialog, kUseColours));
    EXPECT_TRUE(Checked(dialog, kUseCustomColours));
    EXPECT_TRUE(Checked(dialog, kEnterRepeat));
    EXPECT_FALSE(Checked(dialog, kMultipleCommands));
    EXPECT_EQ(Field(dialog, kSeparator)->GetValue(), ";");
    EXPECT_EQ(Field(dialog, kCommandChar)->GetValue(), "#");
    // MultipleCommands was stored as "0", so field and label open greyed out, yet the stored
    // separator is still shown.
    EXPECT_FALSE(Field(dialog, kSeparator)->IsEnabled());
    EXPECT_FALSE(SeparatorLabel(dialog)->IsEnabled());
    dialog->Destroy();
}

TEST_F(PreferencesTest, OkWithEverythingUncheckedWritesZerosAndTheNextOpeningShowsTheSame)
{
    Preferences* dialog = Open();
    for (const auto& b : kBoxes) Toggle(dialog, b.box, false);
    EXPECT_EQ(PressOk(dialog), wxID_OK);
    // OK leaves the store's current path here, so a relative key written afterwards lands under
    // /General. The Quick Connect test below depends on this being handled.
    EXPECT_EQ(Config().GetPath(), "/General");
    dialog->Destroy();

    m_frame->Reopen();   // what the file holds
    for (const auto& b : kBoxes) {
        EXPECT_TRUE(Config().HasEntry(b.key)) << b.key;
        // The fallback "absent" differs from what is expected, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(Config().Read(b.key, "absent"), "0") << b.key;
    }
    // Empty fields are written as well. HasEntry is what tells an empty value from a key that is
    // not there.
    EXPECT_TRUE(Config().HasEntry("/Terminal/CommandSeperator"));
    EXPECT_EQ(Config().Read("/Terminal/CommandSeperator", "absent"), "");
    EXPECT_TRUE(Config().HasEntry("/Terminal/CommandChar"));
    EXPECT_EQ(Config().Read("/Terminal/CommandChar", "absent"), "");
    EXPECT_FALSE(Config().HasEntry("/General/GlobalConfiguration"));   // the radio buttons are never stored

    Preferences* again = Open();
    for (const auto& b : kBoxes) EXPECT_FALSE(Checked(again, b.box)) << b.key;
    EXPECT_FALSE(Field(again, kSeparator)->IsEnabled());
    again->Destroy();
}

TEST_F(PreferencesTest, OkStoresEachSettingUnderItsOwnKey)
{
    Preferences* dialog = Open();
    // One box is unticked and another ticked, and the two fields get different characters, so
    // values stored under each other's keys would show up below.
    Toggle(dialog, kUseCustomColours, false);
    Toggle(dialog, kOwnVoice, true);
    Field(dialog, kSeparator)->SetValue(";");
    Field(dialog, kCommandChar)->SetValue("#");
    EXPECT_EQ(PressOk(dialog), wxID_OK);
    dialog->Destroy();

    m_frame->Reopen();
    EXPECT_EQ(Config().Read("/Accessibility/OwnVoice"), "1");
    // Accessible mode left as the desktop has it is not written: it follows the desktop still.
    EXPECT_FALSE(Config().HasEntry("/Accessibility/AccessibleMode"));
    EXPECT_EQ(Config().Read("/Colours/UseCustomColours"), "0");
    // This box was not touched: OK writes its shown state too, not just what changed.
    EXPECT_EQ(Config().Read("/Colours/UseColours"), "1");
    EXPECT_EQ(Config().Read("/Terminal/CommandSeperator"), ";");
    EXPECT_EQ(Config().Read("/Terminal/CommandChar"), "#");
    Preferences* again = Open();
    EXPECT_FALSE(Checked(again, kUseCustomColours));
    EXPECT_TRUE(Checked(again, kUseColours));
    EXPECT_TRUE(Checked(again, kOwnVoice));
    again->Destroy();
}

// A screen reader started by hand (Orca 43 from a terminal) does not tell the desktop, and accessible mode
// stays off: the player turns it on here.
TEST_F(PreferencesTest, AccessibleModeIsKeptOnlyOnceThePlayerChoseOtherThanTheDesktop)
{
    // The desktop reports no screen reader here, so the box opens unticked and ticking it departs
    // from the desktop.
    Preferences* dialog = Open();
    Toggle(dialog, kAccessibleMode, true);
    EXPECT_EQ(PressOk(dialog), wxID_OK);
    dialog->Destroy();
    EXPECT_EQ(Config().Read("/Accessibility/AccessibleMode"), "1");

    // Once chosen, the choice is kept either way.
    Preferences* again = Open();
    // This returns the box to what the desktop says. The key must stay and become "0"; removing it
    // would let the desktop decide again.
    Toggle(again, kAccessibleMode, false);
    EXPECT_EQ(PressOk(again), wxID_OK);
    again->Destroy();
    EXPECT_EQ(Config().Read("/Accessibility/AccessibleMode"), "0");
}

TEST_F(PreferencesTest, CancelAndTheCloseBoxWriteNothing)
{
    // Saved first so that there is a file to compare with, holding a value that the unticked boxes
    // would change if they were written.
    Config().Write("/Terminal/LocalEcho", 1L);
    ASSERT_TRUE(m_frame->Store().Save());
    const wxString before = FileText();
    // Two ways out of the dialog, both of which have to end as a cancel.
    for (bool closeBox : {false, true}) {
        Preferences* dialog = Open();
        for (const auto& b : kBoxes) Toggle(dialog, b.box, false);
        Field(dialog, kSeparator)->SetValue(";");
        int result = ShowModalForReal(dialog, [&] {
            if (closeBox) {
                dialog->Close();
            } else {
                Click(dialog, wxID_CANCEL);
            }
        });
        EXPECT_EQ(result, wxID_CANCEL);
        dialog->Destroy();
    }
    // The file is compared byte for byte, and the store in memory is checked after it: a cancelled
    // change left there would reach the file with the next save.
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(Config().Read("/Terminal/LocalEcho"), "1");
    EXPECT_FALSE(Config().HasEntry("/Colours/UseColours"));
}

TEST_F(PreferencesTest, SeparatorFieldFollowsItsBoxAtOnceAndKeepsItsText)
{
    Preferences* dialog = Open();
    Field(dialog, kSeparator)->SetValue(";");
    // The dialog is not running modally, so the field has to react to the check box event itself
    // and not wait for OK.
    Toggle(dialog, kMultipleCommands, false);
    EXPECT_FALSE(Field(dialog, kSeparator)->IsEnabled());
    EXPECT_FALSE(SeparatorLabel(dialog)->IsEnabled());
    Toggle(dialog, kMultipleCommands, true);
    EXPECT_TRUE(Field(dialog, kSeparator)->IsEnabled());
    EXPECT_TRUE(SeparatorLabel(dialog)->IsEnabled());
    EXPECT_EQ(Field(dialog, kSeparator)->GetValue(), ";");

    Toggle(dialog, kMultipleCommands, false);   // a disabled field is still written
    EXPECT_EQ(PressOk(dialog), wxID_OK);
    EXPECT_EQ(Config().Read("/Terminal/CommandSeperator"), ";");
    dialog->Destroy();
}

TEST_F(PreferencesTest, EachTextFieldTakesOneCharacter)
{
    Preferences* dialog = Open();
    wxString typed[2];
    // Real key presses are needed because a length limit on a text field restricts what is typed,
    // not what SetValue puts in.
    ShowModalForReal(dialog, [&] {
        wxUIActionSimulator keyboard;
        const wxWindowID fields[] = {kSeparator, kCommandChar};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(testsupport::GiveFocus(Field(dialog, fields[i])));
            keyboard.Text("ab;");
            // Waits for the first character, then lets events run a little longer. Reading at once
            // could find "a" merely because "b" and ";" had not arrived yet.
            testsupport::WaitUntil([&] { return !Field(dialog, fields[i])->IsEmpty(); }, 2000);
            testsupport::Pump(100);
            typed[i] = Field(dialog, fields[i])->GetValue();
        }
        Click(dialog, wxID_CANCEL);
    });
    // The first character stays and later ones are dropped; they do not replace it.
    EXPECT_EQ(typed[0], "a");
    EXPECT_EQ(typed[1], "a");
    dialog->Destroy();
}

TEST_F(PreferencesTest, WhatTheQuickConnectBoxShowsIsWhatQuickConnectDoes)
{
    // Accepts Quick Connect with the given host, so that the tests below can look for that host in
    // the store.
    auto quickConnect = [&](const wxString& host) {
        auto* dialog = new QuickConnect(m_frame);
        FindById<wxTextCtrl>(dialog, 10016)->SetValue(host);
        FindById<wxTextCtrl>(dialog, 10017)->SetValue("4000");
        EXPECT_EQ(ShowModalForReal(dialog, [dialog] { Click(dialog, wxID_OK); }), wxID_OK);
        dialog->Destroy();
    };

    Preferences* shown = Open();   // a fresh install: the box shows ticked...
    EXPECT_TRUE(Checked(shown, kQuickConnectSave));
    shown->Destroy();
    quickConnect("127.0.0.1");     // ...and the address is saved
    m_frame->Reopen();
    EXPECT_EQ(Config().Read("/General/Server"), "127.0.0.1");
    EXPECT_EQ(Config().Read("/General/Port"), "4000");

    Preferences* dialog = Open();
    Toggle(dialog, kQuickConnectSave, false);
    EXPECT_EQ(PressOk(dialog), wxID_OK);   // stores "0"; the store's path is now "/General"
    dialog->Destroy();
    quickConnect("localhost");             // unticked: nothing is saved
    m_frame->Reopen();
    // Still the first address: "localhost" was accepted by the dialog but not stored.
    EXPECT_EQ(Config().Read("/General/Server"), "127.0.0.1");
    // With the current path at /General, a relative key such as "General/Server" would end up in
    // this nested group.
    EXPECT_FALSE(Config().HasGroup("/General/General"));
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndTheDialogKeepsWhatWasEntered)
{
    TempDir dir;
    {
        // A plain file stands where the settings path needs a folder, so saving must fail. The
        // braces close the file before the path is used.
        wxFile blocker(dir.File("not-a-folder"), wxFile::write);
    }
    const wxString path = dir.File("not-a-folder/ombrel.cfg");
    // A frame of its own, since the fixture's store can be saved normally.
    auto* frame = new SettingsFrame(path);
    auto* dialog = new Preferences(frame);
    Toggle(dialog, kLocalEcho, false);
    Field(dialog, kCommandChar)->SetValue("#");

    SeenMessage seen;
    bool stillOpen = false;
    int result = ShowModalForReal(dialog, [&] {
        // The hook answers the message box with OK in place of a user and records its text; the
        // test fails if no box comes.
        wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
        // Has to be read before the cancel below, which ends the modal state in any case.
        stillOpen = dialog->IsModal();
        Click(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(seen.message.Find(path), wxNOT_FOUND) << seen.message.utf8_str().data();
    EXPECT_EQ(seen.caption, "Message");
    // The controls still hold the unsaved entries, so the user could correct the problem and press
    // OK again.
    EXPECT_FALSE(Checked(dialog, kLocalEcho));
    EXPECT_EQ(Field(dialog, kCommandChar)->GetValue(), "#");
    dialog->Destroy();
    frame->Destroy();
}

TEST_F(PreferencesTest, SelectCustomColoursOpensThePaletteOverThisDialog)
{
    Preferences* dialog = Open();
    bool opened = false;
    // The palette never appears: the hook looks at it and returns OK as the result of its
    // ShowModal, so no OK button inside it is pressed.
    wxTEST_DIALOG(Click(dialog, 10066), ExpectDialog<CustomColours>([&](CustomColours* colours) {
                      opened = true;
                      EXPECT_EQ(colours->GetParent(), dialog);
                      EXPECT_EQ(colours->GetId(), 10046);
                      EXPECT_EQ(colours->GetTitle(), "Custom Colours");
                      EXPECT_FALSE(colours->HasFlag(wxRESIZE_BORDER));
                  }));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(wxFileExists(m_frame->Store().Path()));
    dialog->Destroy();
}

TEST_F(PreferencesTest, AFileWrittenByTheOldDialogReadsTheSameAndOkKeepsItsMeaning)
{
    const std::string old = "[Colours]\nUseColours=1\nUseCustomColours=0\n[Terminal]\nEnterRepeat=0\nLocalEcho=1\n"
                            "CommandSeperator=;\nCommandChar=#\nMultipleCommands=1\n[General]\nQuickConnectSave=1\n"
                            "Server=mud.example.org\nPort=4000\n";
    {
        // The store made in SetUp read its path before this file existed, hence the Reopen()
        // below. The braces close the file first, so that all of it can be read.
        wxFile file(m_frame->Store().Path(), wxFile::write);
        file.Write(old.data(), old.size());
    }
    m_frame->Reopen();
    EXPECT_TRUE(m_frame->Store().Problem().empty());
    Preferences* dialog = Open();
    EXPECT_TRUE(Checked(dialog, kUseColours));
    EXPECT_FALSE(Checked(dialog, kUseCustomColours));
    EXPECT_FALSE(Checked(dialog, kEnterRepeat));
    EXPECT_TRUE(Checked(dialog, kLocalEcho));
    EXPECT_TRUE(Checked(dialog, kMultipleCommands));
    EXPECT_EQ(Field(dialog, kSeparator)->GetValue(), ";");
    EXPECT_EQ(Field(dialog, kCommandChar)->GetValue(), "#");
    EXPECT_EQ(PressOk(dialog), wxID_OK);
    dialog->Destroy();
    // The whole text has to match, so OK may not add keys either. A setting missing from this
    // file, such as OwnVoice, must stay unwritten while it stands at its default.
    EXPECT_EQ(FileText(), wxString(old));   // the same keys, spelled the same, in the same places
}
