// The program as a screen reader finds it on the desktop's accessibility bus: ctest runs this program with a
// bus of its own (tools/with-accessibility-bus.sh), and the bus is asked from another process, as Orca asks it.
#include "tests/support/AccessibilityBus.h"
#include "tests/support/MainWindowFixture.h"

#include <wx/button.h>

using testsupport::AccessibleTree;

class AccessibilityBus : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (!testsupport::OnAccessibilityBus()) GTEST_SKIP() << "run through ctest (on a bus of its own)";
        MainWindowFixture::SetUp();
    }
};

TEST_F(AccessibilityBus, TheMainWindowIsAFrameNamedByItsTitle)
{
    m_frame->SetTitle("Ombrel on the bus");
    const testsupport::BusAnswer tree = AccessibleTree("frame: Ombrel on the bus [");
    EXPECT_EQ(tree.status, 0) << tree.output;
}

// The harness reads a widget's role, name and states wherever it sits in the window.
TEST_F(AccessibilityBus, AButtonIsFoundWithItsRoleNameAndStates)
{
    auto* button = new wxButton(m_frame, wxID_ANY, "Knock twice");
    button->Show();
    m_frame->Layout();
    const testsupport::BusAnswer tree = AccessibleTree("push button: Knock twice [");
    ASSERT_EQ(tree.status, 0) << tree.output;
    const size_t line = tree.output.find("push button: Knock twice [");
    const std::string states = tree.output.substr(line, tree.output.find('\n', line) - line);
    EXPECT_NE(states.find("enabled"), std::string::npos) << states;
    EXPECT_NE(states.find("focusable"), std::string::npos) << states;

    button->Disable();
    const testsupport::BusAnswer disabled = AccessibleTree("push button: Knock twice [focusable");
    EXPECT_EQ(disabled.status, 0) << disabled.output;
}

TEST_F(AccessibilityBus, AProgramNotOnTheBusIsToldApart)
{
    const testsupport::BusAnswer answer = testsupport::AskAccessibilityBus(
        {"/usr/bin/python3", OMBREL_SOURCE_DIR "/tests/support/accessible_tree.py", "999999999", "", "0"});
    EXPECT_EQ(answer.status, 2) << answer.output;
}
