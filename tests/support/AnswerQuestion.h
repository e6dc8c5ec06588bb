#pragma once

#include <wx/richmsgdlg.h>
#include <wx/testing.h>

namespace testsupport {

// Answers the program's next question (a wxRichMessageDialog, as the program asks with a check box), ticking
// its check box ("Do not ask again", "Remember my choice") when told to, and keeps the question asked.
//     wxTEST_DIALOG(frame->Close(), testsupport::AnswerQuestion(wxID_YES));
class AnswerQuestion : public wxExpectModalBase<wxRichMessageDialog, AnswerQuestion>
{
public:
    explicit AnswerQuestion(int answer, bool tick = false, wxString* asked = nullptr, wxString* checkBox = nullptr)
        : m_answer(answer), m_tick(tick), m_asked(asked), m_checkBox(checkBox)
    {
    }

protected:
    int OnInvoked(wxRichMessageDialog* dialog) const override
    {
        if (m_asked) *m_asked = dialog->GetMessage();
        if (m_checkBox) *m_checkBox = dialog->GetCheckBoxText();
        if (m_tick) dialog->ShowCheckBox(dialog->GetCheckBoxText(), true);
        return m_answer;
    }

private:
    int m_answer;
    bool m_tick;
    wxString* m_asked;
    wxString* m_checkBox;
};

} // namespace testsupport
