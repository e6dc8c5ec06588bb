#include "app/OmbrelApp.h"

#include "mainframe/Ombrel.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

wxIMPLEMENT_CLASS(OmbrelApp, wxApp);

wxBEGIN_EVENT_TABLE(OmbrelApp, wxApp)
wxEND_EVENT_TABLE()

OmbrelApp::OmbrelApp() { Init(); }

void OmbrelApp::Init() {}

void PrepareToolkit()
{
    if (!wxGetEnv("GDK_GL", nullptr)) wxSetEnv("GDK_GL", "disable");
}

bool OmbrelApp::Initialize(int& argc, wxChar** argv)
{
    PrepareToolkit();
    return wxApp::Initialize(argc, argv);
}

bool OmbrelApp::OnInit()
{
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    CreateMainWindow()->Show(true);

    SetVendorName("Quistle");
    auto* processConfig = new wxFileConfig("ombrel", wxEmptyString, wxEmptyString, wxEmptyString,
                                           wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    wxConfigBase::Set(processConfig);
    processConfig->SetRecordDefaults(true);
    return true;
}

int OmbrelApp::OnExit() { return wxApp::OnExit(); }

Ombrel* CreateMainWindow()
{
    // Opens maximised; 800 x 600, centred, is the size it is restored to.
    return new Ombrel(nullptr, 10000, _("Ombrel"), wxDefaultPosition, wxSize(800, 600),
                      wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMAXIMIZE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                          wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

wxString GetExePathWithoutName()
{
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return exe.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

namespace {
wxString& SettingsFolderOverride()
{
    static wxString folder;
    return folder;
}
} // namespace

wxString SetSettingsFolder(const wxString& folderWithSeparator)
{
    wxString previous = SettingsFolderOverride();
    SettingsFolderOverride() = folderWithSeparator;
    return previous;
}

wxString SettingsFilePath()
{
    const wxString& folder = SettingsFolderOverride();
    return (folder.empty() ? GetExePathWithoutName() : folder) + "ombrel.cfg";
}
