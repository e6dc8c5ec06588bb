/*
 * Checks that wxTEST_DIALOG answers an expected message box, so that no test waits for a click.
 */
#include "tests/support/WxTestSupport.h"
#include "ui/Ombrel.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

TEST(Harness, ExpectedMessageBoxIsAnswered)
{
    wxTEST_DIALOG(wxMessageBox("hello", "Message", wxOK | wxCENTRE), wxExpectModal<wxMessageDialog>(wxOK));
}
