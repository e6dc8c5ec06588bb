/*
 * Starts the program in order: the environment before GTK, then the image handlers, the main
 * window and the process-wide config.
 */
#include "app/OmbrelApp.h"

#include "ui/Ombrel.h"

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
    // The null pointer asks only whether the variable exists, so even an empty value is kept.
    if (!wxGetEnv("GDK_GL", nullptr)) wxSetEnv("GDK_GL", "disable");
}

bool OmbrelApp::Initialize(int& argc, wxChar** argv)
{
    // GTK reads the environment as the base class initialises it, so this must come first.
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

// The base class deletes the config object that OnInit installed.
int OmbrelApp::OnExit() { return wxApp::OnExit(); }
