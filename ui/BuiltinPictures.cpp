#include "ui/BuiltinPictures.h"

#include <wx/image.h>

namespace {

struct BuiltinPictureData
{
    const char* name;
    const unsigned char* png;
    size_t size;
};

#include "ui/BuiltinPictures.inc"

} // namespace

wxBitmap BuiltinPicture(const wxString& name)
{
    for (const auto& picture : k_builtinPictures) {
        if (name != picture.name) continue;
        // The program adds the PNG handler at start; a test or tool that did not still gets its pictures.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return wxBitmap::NewFromPNGData(picture.png, picture.size);
    }
    return wxNullBitmap;
}
