// Every dialog follows the same window pattern: creatable by name, events kept inside, fitted to its
// layout, centred over its parent, no pictures of its own.
#include "dialogs/aboutombrel.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
#include "dialogs/editfilterdlg.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// One row of the table below: the id, caption and style go into Create and are then expected back
// from the finished dialog. The function pointer lets rows for different dialog classes share one
// array.
struct DialogKind
{
    const char* className;
    wxWindowID id;
    const char* caption;
    long style;
    wxDialog* (*make)(const char* className, wxWindow* parent, wxWindowID id, const wxString& caption, long style);
};

// Two-step creation through the toolkit's creation by name, as a resource loader would do it.
template <typename T>
wxDialog* MakeByName(const char* className, wxWindow* parent, wxWindowID id, const wxString& caption, long style)
{
    // The object made by name has no window until Create runs. The result is null if the name is
    // unknown to the toolkit or belongs to a class that is not a T.
    T* dialog = wxDynamicCast(wxCreateDynamicObject(className), T);
    if (!dialog) return nullptr;
    // The size is a decoy that the fitted layout has to replace.
    EXPECT_TRUE(dialog->Create(parent, id, caption, wxDefaultPosition, wxSize(400, 300), style));
    EXPECT_FALSE(dialog->GetBitmapResource("images/connect.png").IsOk());
    EXPECT_FALSE(dialog->GetIconResource("images/xconsole.png").IsOk());
    EXPECT_TRUE(T::ShowToolTips());
    return dialog;
}

// wxDEFAULT_DIALOG_STYLE has no resize border, so among these rows just QuickConnect and
// AboutOmbrel can be resized.
const long kFixed = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL;
const DialogKind kDialogs[] = {
    {"QuickConnect", 10003, "Quick Connect",
     wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL, &MakeByName<QuickConnect>},
    {"Connections", 10018, "Connections", wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL,
     &MakeByName<Connections>},
    {"CustomColours", 10046, "Custom Colours", kFixed, &MakeByName<CustomColours>},
    {"editFilterDlg", 10037, "Scripts", kFixed, &MakeByName<editFilterDlg>},
    {"Preferences", 10063, "Preferences", kFixed, &MakeByName<Preferences>},
    {"AboutOmbrel", 10084, "About Ombrel", kFixed | wxRESIZE_BORDER, &MakeByName<AboutOmbrel>},
};

} // namespace

TEST(DialogPattern, EveryDialogIsCreatedByNameFittedAndCentred)
{
    TempDir dir;
    auto* parent = new SettingsFrame(dir.File("ombrel.cfg"));
    parent->SetSize(40, 30, 1100, 900);
    // Taken from the frame's actual rectangle. If it gets what was asked, the centre is 40 + 1100
    // / 2 = 590 across and 30 + 900 / 2 = 480 down.
    const wxPoint parentCentre = parent->GetRect().GetPosition() + parent->GetSize() / 2;
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.className);
        wxDialog* dialog = kind.make(kind.className, parent, kind.id, kind.caption, kind.style);
        ASSERT_NE(dialog, nullptr);
        // The toolkit keeps class names as wide strings, so the narrow name is converted before
        // the texts are compared.
        EXPECT_STREQ(dialog->GetClassInfo()->GetClassName(), wxString(kind.className).wc_str());
        EXPECT_STREQ(dialog->GetClassInfo()->GetBaseClassName1(), L"wxDialog");
        // Keeps command events of the dialog's controls from travelling on to the parent window.
        EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        EXPECT_EQ(dialog->GetId(), kind.id);
        EXPECT_EQ(dialog->GetTitle(), kind.caption);
        EXPECT_EQ(dialog->HasFlag(wxRESIZE_BORDER), (kind.style & wxRESIZE_BORDER) != 0);
        EXPECT_EQ(dialog->GetName(), "dialog");
        // Fitted: the 400 x 300 asked for is replaced by the layout's size, which is also the minimum.
        EXPECT_NE(dialog->GetSize(), wxSize(400, 300));
        EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());
        EXPECT_EQ(dialog->GetSize(), dialog->GetBestSize());
        const wxPoint centre = dialog->GetRect().GetPosition() + dialog->GetSize() / 2;
        // Halving an odd size drops half a pixel (401 / 2 gives 200), hence the tolerance of one.
        EXPECT_LE(std::abs(centre.x - parentCentre.x), 1);
        EXPECT_LE(std::abs(centre.y - parentCentre.y), 1);
        dialog->Destroy();
    }
    parent->Destroy();
}

// No SettingsFrame is made here, so creation has to succeed without a settings store to find
// through a parent. The checks inside MakeByName run again too.
TEST(DialogPattern, EveryDialogCanBeMadeWithoutAParent)
{
    for (const DialogKind& kind : kDialogs) {
        SCOPED_TRACE(kind.className);
        wxDialog* dialog = kind.make(kind.className, nullptr, kind.id, kind.caption, kind.style);
        ASSERT_NE(dialog, nullptr);
        dialog->Destroy();
    }
}
