#include "app/ToolPicture.h"

#include "app/BuiltinPictures.h"

#include <wx/filefn.h>
#include <wx/log.h>

wxBitmap PictureFileOrBuiltin(const wxString& file)
{
    wxBitmap picture;
    if (wxFileExists(file)) {
        wxLogNull quiet;   // a damaged file falls back like a missing one, without an error box
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    return picture.IsOk() ? picture : BuiltinPicture(file);
}
