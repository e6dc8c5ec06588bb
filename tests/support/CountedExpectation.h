#pragma once

#include <wx/testing.h>

namespace testsupport {

// An expectation of wxTEST_DIALOG that counts the dialogs it answered, so that a test waits until a dialog
// that comes later (from a timer, after a read) has come, instead of waiting a fixed time:
//     int shown = 0;
//     wxTEST_DIALOG(ASSERT_TRUE(WaitUntil([&] { return shown == 1; })),
//                   Counted(wxExpectModal<wxMessageDialog>(wxOK), shown));
template <class Expectation>
class CountedExpectation : public wxModalExpectation
{
public:
    CountedExpectation(const Expectation& inner, int& count) : m_inner(inner), m_count(count)
    {
        m_isOptional = inner.IsOptional();
    }

    int Invoke(wxDialog* dialog) const override
    {
        const int result = static_cast<const wxModalExpectation&>(m_inner).Invoke(dialog);
        if (result != wxID_NONE) ++m_count;
        return result;
    }

protected:
    wxString GetDefaultDescription() const override { return m_inner.GetDescription(); }

private:
    Expectation m_inner;
    int& m_count;
};

template <class Expectation>
CountedExpectation<Expectation> Counted(const Expectation& inner, int& count)
{
    return CountedExpectation<Expectation>(inner, count);
}

} // namespace testsupport
