// Shared by the dialog and settings tests: a parent window that holds a settings store in a temporary
// folder, and an expectation that records what a message box said.
#pragma once

#include "dialogs/SettingsOwner.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/file.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <functional>
#include <memory>

// Stands in for the main window: dialogs find its store through their parent chain.
class SettingsFrame : public wxFrame, public SettingsOwner
{
public:
    explicit SettingsFrame(const wxString& settingsPath)
        : wxFrame(nullptr, wxID_ANY, "settings owner"), m_store(std::make_unique<SettingsStore>(settingsPath))
    {
    }
    SettingsStore* GetSettingsStore() override { return m_store.get(); }
    void ReplaceSettingsStore(std::unique_ptr<SettingsStore> store) override { m_store = std::move(store); }
    SettingsStore& Store() { return *m_store; }
    // Reopens the store from its file, as the next start of the program would.
    void Reopen() { m_store = std::make_unique<SettingsStore>(m_store->Path()); }

private:
    std::unique_ptr<SettingsStore> m_store;
};

struct SeenMessage
{
    wxString message;
    wxString caption;
    long style = 0;
    bool shown = false;
};

// Answers one wxMessageDialog with OK and records its text, caption and style.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(SeenMessage* seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_seen->message = dialog->GetMessage();
        m_seen->caption = dialog->GetCaption();
        m_seen->style = dialog->GetMessageDialogStyle();
        m_seen->shown = true;
        return wxID_OK;
    }

private:
    SeenMessage* m_seen;
};

inline wxString ReadFileBytes(const wxString& path)
{
    wxString text;
    if (!wxFileExists(path)) return text;
    wxFile file(path);
    if (file.IsOpened()) file.ReadAll(&text, wxConvISO8859_1);
    return text;
}

// Presses a button of the dialog the way a click would: the event starts at the button and travels up.
inline void Click(wxWindow* dialog, wxWindowID id)
{
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    if (!button) {
        ADD_FAILURE() << "no button " << id;
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Sets a check box the way a click would, so that the dialog hears of it.
inline void Toggle(wxWindow* dialog, wxWindowID id, bool checked)
{
    auto* box = testsupport::FindById<wxCheckBox>(dialog, id);
    if (!box) {
        ADD_FAILURE() << "no check box " << id;
        return;
    }
    box->SetValue(checked);
    wxCommandEvent click(wxEVT_CHECKBOX, id);
    click.SetEventObject(box);
    click.SetInt(checked);
    box->ProcessWindowEvent(click);
}

// Answers one modal dialog of type T with OK after letting check look at it.
template <typename T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>>
{
public:
    explicit ExpectDialog(std::function<void(T*)> check) : m_check(std::move(check)) {}

protected:
    int OnInvoked(T* dialog) const override
    {
        m_check(dialog);
        return wxID_OK;
    }

private:
    std::function<void(T*)> m_check;
};
