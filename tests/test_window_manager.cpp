// What a window manager does to the main window: maximising it, placing it, giving it back its size. This
// program runs on a display of its own with Openbox (tools/with-window-manager.sh).
#include "settings/SettingsLocation.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlace.h"
#include "tests/support/WxTestSupport.h"
#include "ui/Ombrel.h"

#include <gtest/gtest.h>
#include <wx/display.h>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

class WindowManager : public testing::Test
{
protected:
    void SetUp() override { m_previousFolder = SetSettingsFolder(m_settings.Path()); }
    void TearDown() override { SetSettingsFolder(m_previousFolder); }

    // Starts the program's main window as the program does, and waits until the manager has shown it.
    Ombrel* Start()
    {
        Ombrel* frame = CreateMainWindow();
        frame->Show();
        EXPECT_TRUE(WaitUntil([frame] { return frame->IsActive(); }, 5000)) << "no window manager activated it";
        return frame;
    }
    // Waits for cond, and checks that it still holds once the manager had time to change its mind.
    static bool Settles(const std::function<bool()>& cond)
    {
        return WaitUntil(cond, 5000) && (Pump(200), cond());
    }
    WindowPlace Saved()
    {
        SettingsStore store(m_settings.File("ombrel.cfg"));
        WindowPlace place;
        EXPECT_TRUE(WindowPlace::Read(store.Config(), &place));
        return place;
    }
    void Save(const WindowPlace& place)
    {
        SettingsStore store(m_settings.File("ombrel.cfg"));
        place.Write(store.Config());
        ASSERT_TRUE(store.Save());
    }

    testsupport::TempDir m_settings;
    wxString m_previousFolder;
};

} // namespace

// Restoring a window that was maximised from its first moment once gave it the toolkit's own tiny size,
// which was then saved. The size it restores to is three quarters of the screen; on a loaded machine the
// manager may still give back the size the toolkit first mapped the window at, which is never less than the
// smallest window to play in.
TEST_F(WindowManager, AFirstStartIsMaximisedAndRestoresToASaneSize)
{
    Ombrel* frame = Start();
    ASSERT_TRUE(Settles([frame] { return frame->IsMaximized(); }));
    frame->Maximize(false);
    const wxSize smallest(WindowPlace::kMinimumWidth, WindowPlace::kMinimumHeight);
    const wxSize largest = WindowPlace::FirstStart(wxDisplay(0u).GetClientArea()).normal.GetSize();
    auto sane = [&](const wxSize& size) {
        return size.x >= smallest.x && size.y >= smallest.y && size.x <= largest.x && size.y <= largest.y;
    };
    EXPECT_TRUE(Settles([&] { return !frame->IsMaximized() && sane(frame->GetSize()); }))
        << frame->GetSize().x << "x" << frame->GetSize().y;
    const wxSize restored = frame->GetSize();
    frame->Close(true);
    Pump(50);
    EXPECT_EQ(Saved().normal.GetSize(), restored);
    EXPECT_FALSE(Saved().maximized);
}

TEST_F(WindowManager, AWindowLeftUnmaximisedOpensWhereAndAsLargeAsItWas)
{
    Save({wxRect(100, 80, 700, 500), false});
    Ombrel* frame = Start();
    EXPECT_TRUE(Settles([frame] { return frame->GetRect() == wxRect(100, 80, 700, 500); }))
        << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
        << frame->GetRect().height;
    EXPECT_FALSE(frame->IsMaximized());
    // Moved and resized by the player, then maximised: the place kept is the un-maximised one.
    frame->SetSize(150, 120, 760, 540);
    ASSERT_TRUE(Settles([frame] { return frame->GetRect() == wxRect(150, 120, 760, 540); }));
    frame->Maximize();
    ASSERT_TRUE(Settles([frame] { return frame->IsMaximized(); }));
    frame->Close(true);
    Pump(50);
    EXPECT_EQ(Saved(), (WindowPlace{wxRect(150, 120, 760, 540), true}));
}

TEST_F(WindowManager, AWindowLeftMaximisedOpensMaximisedAndRestoresToItsOwnSize)
{
    Save({wxRect(120, 90, 720, 520), true});
    Ombrel* frame = Start();
    ASSERT_TRUE(Settles([frame] { return frame->IsMaximized(); }));
    frame->Maximize(false);
    EXPECT_TRUE(Settles([frame] { return !frame->IsMaximized() && frame->GetRect() == wxRect(120, 90, 720, 520); }))
        << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
        << frame->GetRect().height;
    frame->Destroy();
    Pump(50);
}
