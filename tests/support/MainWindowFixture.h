#pragma once

#include "tests/support/WxTestSupport.h"
#include "ui/Ombrel.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

// A shown main window whose settings file lives in a temporary folder.
class MainWindowFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    template <typename T>
    T* Find(wxWindowID id) { return testsupport::FindById<T>(m_frame, id); }

    // Sends a menu or tool command to the main window, as a click would.
    void Command(wxWindowID id);

    // Connects the tab in front to a game on 127.0.0.1 at port.
    void ConnectTo(int port);

    // Puts text in the command field and presses Enter there.
    void Type(const wxString& command);

    // The game's request the tab in front tells of in its report bar; empty while it tells none.
    wxString Reported();
    // Waits until the tab in front tells `message` and answers it with a click of the mouse, on "OK" or on
    // "Do not show this again"; false when it never told it or the click did not answer it.
    bool AnswerReport(const wxString& message, bool doNotShowAgain = false);

    // The text the output pane shows between the client's notes that a connection was made and that
    // it ended: what the server sent, as shown.
    wxString ServerText();

    testsupport::TempDir m_settingsDir;
    wxString m_previousSettingsFolder;
    wxWeakRef<Ombrel> m_frame;
};
