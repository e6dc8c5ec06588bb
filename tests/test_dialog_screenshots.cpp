// Shows every dialog on the display and photographs it. With OMBREL_SCREENSHOTS_DIR set the pictures are
// kept there (docs/screenshots/ holds the README's gallery); otherwise they go to a temporary folder and
// the test only checks that each dialog drew itself.
#include "dialogs/aboutombrel.h"
#include "dialogs/characterdialog.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
#include "dialogs/editfilterdlg.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "dialogs/startlogdialog.h"
#include "dialogs/worlddialog.h"
#include "tests/support/Screenshot.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <functional>
#include <set>

using testsupport::FindById;
using testsupport::TempDir;

namespace {

// How many colours the picture uses: a dialog that drew nothing is one flat colour.
size_t Colours(const wxImage& image)
{
    std::set<unsigned long> seen;
    const unsigned char* rgb = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, rgb += 3) {
        seen.insert((rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
    }
    return seen.size();
}

} // namespace

TEST(DialogScreenshots, EveryDialogIsPhotographed)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    TempDir scratch;
    wxString folder = testsupport::ScreenshotFolder();
    if (folder.empty()) folder = scratch.Path();

    TempDir settings;
    auto* frame = new SettingsFrame(settings.File("ombrel.cfg"));
    frame->SetSize(0, 0, 1280, 1024);
    const struct {
        const char* file;
        std::function<wxDialog*()> make;
    } shots[] = {
        {"quickconnect.png",
         [&] {
             auto* dialog = new QuickConnect(frame);
             dialog->SuggestAddress("127.0.0.1", "4201");
             return dialog;
         }},
        {"connections.png",
         [&] {
             WorldList list;
             list.worlds = {{"Elendor MUSH", "mush.example.org", "1893", false, {{"Aranel", ""}, {"Brego", ""}}},
                            {"Local TinyMUX", "127.0.0.1", "4201", false, {{"Wizard", ""}}}};
             list.recent = {{"Elendor MUSH", "Aranel"}};
             list.Write(frame->Store().Config());
             return new Connections(frame);
         }},
        {"worlddialog.png",
         [&] {
             return new WorldDialog(frame, "New Game", {"Elendor MUSH", "mush.example.org", "1893", true, {}},
                                    wxArrayString());
         }},
        {"characterdialog.png",
         [&] {
             return new CharacterDialog(frame, "New Character", {"Aranel", "{name}\n{password}"}, wxArrayString(),
                                        true, true);
         }},
        {"startlogdialog.png", [&] { return new StartLogDialog(frame); }},
        {"preferences.png", [&] { return new Preferences(frame); }},
        {"customcolours.png", [&] { return new CustomColours(frame); }},
        {"editfilterdlg.png", [&] { return new editFilterDlg(frame); }},
        {"aboutombrel.png", [&] { return new AboutOmbrel(frame); }},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        wxDialog* dialog = shot.make();
        dialog->Show();
        testsupport::Pump(400);
        const wxRect area = dialog->GetScreenRect();
        const wxString path = folder + shot.file;
        wxImage picture;
        // On a busy machine the dialog may not be drawn yet: photograph it again until it is.
        testsupport::WaitUntil([&] {
            return testsupport::SaveScreenshot(area, path) && picture.LoadFile(path, wxBITMAP_TYPE_PNG) &&
                   Colours(picture) > 10u;
        }, 10000);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), area.GetSize());
        EXPECT_GT(Colours(picture), 10u);
        dialog->Destroy();
        testsupport::Pump(50);
    }
    frame->Destroy();
}
