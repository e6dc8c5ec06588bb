// The Custom Colours dialog and the palette it keeps: saved under "/Colours/", presets in files.
#include "dialogs/customcolours.h"
#include "tests/test_dialog_fixture.h"
#include "text/CustomPalette.h"

#include <gtest/gtest.h>
#include <wx/clrpicker.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

// Works on palettes as a whole: Pick() puts one into the sixteen pickers and Shown() reads one
// back, so a test can compare what the dialog shows with what the settings or a preset hold.
class CustomColoursTest : public testing::Test
{
protected:
    void SetUp() override { m_frame = new SettingsFrame(m_dir.File("ombrel.cfg")); }
    void TearDown() override { m_frame->Destroy(); }

    CustomColours* Open() { return new CustomColours(m_frame); }
    wxFileConfig& Config() { return m_frame->Store().Config(); }
    // The pickers have consecutive ids in the order of the palette's entries, so a palette index
    // leads straight to its picker.
    static wxColourPickerCtrl* Picker(wxWindow* dialog, int index)
    {
        return FindById<wxColourPickerCtrl>(dialog, CustomColours::FirstPickerId + index);
    }
    static CustomPalette Shown(wxWindow* dialog)
    {
        CustomPalette shown;
        for (int i = 0; i < CustomPalette::Size; ++i) {
            const wxColour c = Picker(dialog, i)->GetColour();
            shown[i] = {c.Red(), c.Green(), c.Blue()};
        }
        return shown;
    }
    static void Pick(wxWindow* dialog, const CustomPalette& palette)
    {
        for (int i = 0; i < CustomPalette::Size; ++i) {
            Picker(dialog, i)->SetColour(wxColour(palette[i].r, palette[i].g, palette[i].b));
        }
    }
    // A palette unlike the table: every entry is its own grey.
    static CustomPalette Greys()
    {
        CustomPalette greys;
        for (int i = 0; i < CustomPalette::Size; ++i) {
            // Runs from 10 to 235 in steps of 15, so it fits a byte and no two entries are alike.
            // Entry 3, Light Blue, is 55 or #373737, and swapped entries would be noticed.
            const auto level = static_cast<unsigned char>(10 + 15 * i);
            greys[i] = {level, level, level};
        }
        return greys;
    }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

// Binary mode keeps CR LF and zero bytes as given. The ASSERT leaves this function alone, not the
// test that called it.
void WriteText(const wxString& path, const std::string& text)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened());
    file.Write(text.data(), text.size());
}

} // namespace

TEST_F(CustomColoursTest, PickersAreLabelledInTableOrderWithTheTablesColours)
{
    // The ids are written out as numbers, so a change to the dialog's numbering is noticed here.
    // The row order is the palette's index order, which other tests rely on when they use entry 8
    // for Red.
    const struct {
        wxWindowID id;
        const char* label;
        const char* hex;
    } expected[] = {
        {10047, "Black", "#000000"},      {10048, "Dark Gray", "#555555"},  {10049, "Blue", "#0000BB"},
        {10050, "Light Blue", "#6496FA"}, {10051, "Green", "#00BB00"},      {10052, "Light Green", "#96DC8C"},
        {10053, "Cyan", "#00BBBB"},       {10054, "Light Cyan", "#00FFFF"}, {10055, "Red", "#BB0000"},
        {10056, "Light Red", "#FF6464"},  {10057, "Purple", "#9F009F"},     {10058, "Light Purple", "#FF15FF"},
        {10059, "Brown", "#804000"},      {10060, "Yellow", "#DDDD00"},     {10061, "Gray", "#BBBBBB"},
        {10062, "White", "#E8E8E8"},
    };
    CustomColours* dialog = Open();
    for (int i = 0; i < CustomPalette::Size; ++i) {
        SCOPED_TRACE(expected[i].label);
        auto* picker = FindById<wxColourPickerCtrl>(dialog, expected[i].id);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetColour().GetAsString(wxC2S_HTML_SYNTAX), expected[i].hex);
        // Its label is the static text just before it.
        wxWindowList& siblings = dialog->GetChildren();
        // Child windows are listed in the order they were created, so each label has to be created
        // immediately before its picker.
        EXPECT_EQ(siblings.Find(picker)->GetPrevious()->GetData()->GetLabel(), expected[i].label);
    }
    dialog->Destroy();
    EXPECT_FALSE(wxFileExists(m_frame->Store().Path()));   // opening read nothing into the file
}

TEST_F(CustomColoursTest, OkSavesTheSixteenCancelAndCloseBoxKeepTheSavedOnes)
{
    CustomColours* dialog = Open();
    Pick(dialog, Greys());
    EXPECT_EQ(ShowModalForReal(dialog, [dialog] { Click(dialog, wxID_OK); }), wxID_OK);
    dialog->Destroy();

    m_frame->Reopen();
    // A key is the entry's label without its space. The values are the greys of entries 0, 3 and
    // 15: 10, 55 and 235.
    EXPECT_EQ(Config().Read("/Colours/Black"), "#0A0A0A");
    EXPECT_EQ(Config().Read("/Colours/LightBlue"), "#373737");
    EXPECT_EQ(Config().Read("/Colours/White"), "#EBEBEB");
    EXPECT_TRUE(CustomPalette::IsSaved(Config()));
    // Kept byte for byte, so that even a rewrite with other contents after Cancel would be seen.
    const wxString saved = ReadFileBytes(m_frame->Store().Path());

    for (bool closeBox : {false, true}) {
        CustomColours* again = Open();
        EXPECT_TRUE(Shown(again) == Greys());
        // Changes all the pickers first; with the saved colours still in them, a wrong save on
        // Cancel would leave no trace.
        Pick(again, CustomPalette());
        ShowModalForReal(again, [&] {
            if (closeBox) {
                again->Close();
            } else {
                Click(again, wxID_CANCEL);
            }
        });
        again->Destroy();
    }
    EXPECT_EQ(ReadFileBytes(m_frame->Store().Path()), saved);
    EXPECT_TRUE(CustomPalette::Read(Config()) == Greys());
}

TEST_F(CustomColoursTest, DefaultsPutsTheTableBackInThePickers)
{
    // Saved colours that differ from the table, so the button has to bring back the table and not
    // what was last stored.
    Greys().Write(Config());
    CustomColours* dialog = Open();
    EXPECT_TRUE(Shown(dialog) == Greys());
    Click(dialog, 10070);
    EXPECT_TRUE(Shown(dialog) == CustomPalette());
    EXPECT_TRUE(CustomPalette::Read(Config()) == Greys());   // only OK stores them
    dialog->Destroy();
}

TEST_F(CustomColoursTest, APresetSavedAndLoadedBringsBackTheSameColours)
{
    const wxString preset = m_dir.File("mine.colours");
    CustomColours* dialog = Open();
    Pick(dialog, Greys());
    // The file dialog is answered with this path and never appears.
    wxTEST_DIALOG(Click(dialog, 10068), wxExpectModal<wxFileDialog>(preset));
    const wxString text = ReadFileBytes(preset);
    // A preset has one line per entry in table order, label then colour: 10 is 0A and 25 is 19.
    EXPECT_TRUE(text.StartsWith("Black #0A0A0A\nDark Gray #191919\n")) << text.utf8_str().data();
    EXPECT_EQ(text.Freq('\n'), 16u);

    // Puts the table's colours back first, so the greys seen after loading can have come from the
    // file alone.
    Click(dialog, 10070);
    wxTEST_DIALOG(Click(dialog, 10072), wxExpectModal<wxFileDialog>(preset));
    EXPECT_TRUE(Shown(dialog) == Greys());
    dialog->Destroy();
    EXPECT_FALSE(wxFileExists(m_frame->Store().Path()));   // presets are not settings

    // Hand-written presets may differ in case, spacing and order.
    WriteText(m_dir.File("hand.colours"), "  white  #ffffff\r\n\nblack #000001\n");
    CustomPalette loaded;
    wxString error;
    EXPECT_FALSE(CustomPalette::LoadPreset(m_dir.File("hand.colours"), &loaded, &error));   // 14 are missing
    std::string all;
    // Written from last to first, with extra spaces, small hex digits and CR LF, so a line must be
    // matched by its name and not by its place. Black comes last in the file but still belongs in
    // entry 0.
    for (int i = CustomPalette::Size - 1; i >= 0; --i) {
        all += std::string(CustomPalette::Entries[i].label) + "   " + (i == 0 ? "#0a0b0c" : "#010203") + "\r\n";
    }
    WriteText(m_dir.File("hand.colours"), all);
    ASSERT_TRUE(CustomPalette::LoadPreset(m_dir.File("hand.colours"), &loaded, &error)) << error.utf8_str().data();
    // The digits were read in small letters and are given back in capitals.
    EXPECT_EQ(CustomPalette::Hex(loaded[0]), "#0A0B0C");
    EXPECT_EQ(CustomPalette::Hex(loaded[15]), "#010203");
}

TEST_F(CustomColoursTest, ADamagedPresetIsNamedInAMessageAndChangesNothing)
{
    std::string good;
    for (const auto& entry : CustomPalette::Entries) good += std::string(entry.label) + " #123456\n";
    // Each case gives the file's text and a piece of the message that must point to the fault. The
    // binary case passes its length, 10, because the string would otherwise end at the first zero
    // byte.
    const struct {
        const char* what;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"a missing colour", good.substr(0, good.rfind("White")), "White"},
        {"a colour that is not #RRGGBB", good + "Red #12345G\n", "line 17"},
        {"an unknown name", "Orange #FF8800\n" + good, "line 1"},
        {"a name twice", good + "Black #000000\n", "twice"},
        {"no file at all", "", "could not be opened"},
        {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = m_dir.File("preset.colours");
        // The cases share one path, so the file of the case before has to go, or "no file at all"
        // would find it.
        if (wxFileExists(path)) wxRemoveFile(path);
        if (std::string(c.what) != "no file at all") WriteText(path, c.text);
        CustomColours* dialog = Open();
        // Greys differ from both the table and the preset's #123456, so a half-applied preset
        // would show.
        Pick(dialog, Greys());
        SeenMessage seen;
        // Two dialogs are expected in this order: the file dialog, answered with the path, then
        // the message about that file.
        wxTEST_DIALOG(Click(dialog, 10072), wxExpectModal<wxFileDialog>(path), ExpectMessage(&seen));
        EXPECT_NE(seen.message.Find(path), wxNOT_FOUND) << seen.message.utf8_str().data();
        EXPECT_NE(seen.message.Find(c.mentions), wxNOT_FOUND) << seen.message.utf8_str().data();
        EXPECT_EQ(seen.caption, "Message");
        EXPECT_TRUE(Shown(dialog) == Greys());
        dialog->Destroy();
    }
}

TEST_F(CustomColoursTest, AFailedPresetSaveIsTold)
{
    CustomColours* dialog = Open();
    // The folder does not exist, so the file cannot be created and the save has to fail.
    const wxString path = m_dir.File("no-such-folder/mine.colours");
    SeenMessage seen;
    wxTEST_DIALOG(Click(dialog, 10068), wxExpectModal<wxFileDialog>(path), ExpectMessage(&seen));
    EXPECT_NE(seen.message.Find(path), wxNOT_FOUND) << seen.message.utf8_str().data();
    dialog->Destroy();
}

TEST(CustomPalette, SavedEntriesThatAreMissingOrUnreadableKeepTheTablesColour)
{
    TempDir dir;
    SettingsStore store(dir.File("ombrel.cfg"));
    // With nothing stored, IsSaved() tells the two cases apart; Read() alone gives the table's
    // colours in both.
    EXPECT_FALSE(CustomPalette::IsSaved(store.Config()));
    EXPECT_TRUE(CustomPalette::Read(store.Config()) == CustomPalette());
    // One good value, one that is no hex colour and one with five digits instead of six. Each
    // entry is judged alone, so the bad ones do not spoil the good one, and a partly filled group
    // still counts as saved.
    store.Config().Write("/Colours/Red", "#102030");
    store.Config().Write("/Colours/Blue", "blue");
    store.Config().Write("/Colours/Green", "#12345");
    EXPECT_TRUE(CustomPalette::IsSaved(store.Config()));
    const CustomPalette read = CustomPalette::Read(store.Config());
    // Direct indexes follow the table: 8 is Red, 2 is Blue and 4 is Green, unlike the ANSI numbers
    // that Dark() and Light() take.
    EXPECT_EQ(CustomPalette::Hex(read[8]), "#102030");
    EXPECT_EQ(CustomPalette::Hex(read[2]), "#0000BB");
    EXPECT_EQ(CustomPalette::Hex(read[4]), "#00BB00");
    // ANSI red is the dark entry "Red", bright red the light entry "Light Red".
    EXPECT_EQ(CustomPalette::Hex(read.Dark(1)), "#102030");
    // Light Red was not stored, so it keeps the table's colour although its dark partner was
    // changed.
    EXPECT_EQ(CustomPalette::Hex(read.Light(1)), "#FF6464");
    EXPECT_EQ(CustomPalette::Hex(read.Dark(3)), "#804000");   // yellow is "Brown"
    EXPECT_EQ(CustomPalette::Hex(read.Light(3)), "#DDDD00");
    // ANSI white is "Gray" in its dark form and "White" in its light one, the last two entries of
    // the table.
    EXPECT_EQ(CustomPalette::Hex(read.Dark(7)), "#BBBBBB");
    EXPECT_EQ(CustomPalette::Hex(read.Light(7)), "#E8E8E8");
}
