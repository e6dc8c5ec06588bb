#pragma once

#include "dialogs/dialogbase.h"
#include "session/SessionLog.h"

class wxCheckBox;
class wxFilePickerCtrl;
class wxFileDirPickerEvent;
class wxRadioBox;

// Asks where to log the session, in which form and whether with time stamps; OK needs a file name and
// saves the choices ("/Log/File", "/Log/Html", "/Log/TimeStamps"), which the next opening offers again.
class StartLogDialog : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(StartLogDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10157,
        ID_FILE = 10158,
        ID_FORMAT = 10159,
        ID_TIME_STAMPS = 10160,
    };

    StartLogDialog();
    explicit StartLogDialog(wxWindow* parent);

    wxString GetPath() const;
    SessionLog::Format GetFormat() const;
    bool GetTimeStamps() const;

    void CreateControls() override;
    void OnOkClick(wxCommandEvent& event);
    void OnFileChanged(wxFileDirPickerEvent& event);

private:
    wxFilePickerCtrl* m_file = nullptr;
    wxRadioBox* m_format = nullptr;
    wxCheckBox* m_timeStamps = nullptr;
};
