/*
 * Checks the pictures built into the program, which are looked up by name. Each known name must
 * give a 16 by 16 picture with something drawn on it, and a name that differs even in case or by a
 * space must give an invalid bitmap. Two helpers work on the pictures as images: one counts drawn
 * pixels, the other compares two images byte by byte. The last test holds some of the built-in
 * pictures against the PNG files in the source tree.
 */
#include "ui/BuiltinPictures.h"

#include <gtest/gtest.h>
#include <wx/image.h>

namespace {

const char* const kBuiltin[] = {
    "images/connect.png",     "images/connect_greyed.png", "images/disconnect.png", "images/disconnect_greyed.png",
    "images/configure.png",   "images/fonts.png",          "images/view_bottom.png", "images/view_remove.png",
    "images/xconsole.png",    "images/editclear.png",      "images/filter.png",     "images/ontop.png",
    "images/ontop_greyed.png",
};

// How many pixels are neither fully transparent nor the same as the top-left one: a blank picture has none.
int DrawnPixels(const wxImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // An image without an alpha channel has no transparent pixels, and GetAlpha must not
            // be called on it.
            bool visible = !image.HasAlpha() || image.GetAlpha(x, y) > 0;
            bool differs = image.GetRed(x, y) != image.GetRed(0, 0) || image.GetGreen(x, y) != image.GetGreen(0, 0) ||
                           image.GetBlue(x, y) != image.GetBlue(0, 0);
            drawn += visible && differs;
        }
    }
    return drawn;
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // Has to come first: the comparisons below read as many bytes from b as a has, and both need
    // an alpha channel or neither.
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) return false;
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    // Three bytes a pixel, so 768 for a 16 by 16 picture. The colours of fully transparent pixels
    // are compared too.
    if (memcmp(a.GetData(), b.GetData(), n * 3) != 0) return false;
    return !a.HasAlpha() || memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0;
}

} // namespace

TEST(BuiltinPictures, EveryNameGivesA16By16Picture)
{
    for (const char* name : kBuiltin) {
        SCOPED_TRACE(name);
        wxBitmap picture = BuiltinPicture(name);
        // Stops here for an invalid bitmap, which cannot be converted to an image below.
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), wxSize(16, 16));
        EXPECT_GT(DrawnPixels(picture.ConvertToImage()), 30);
    }
}

TEST(BuiltinPictures, GreyedPicturesDifferFromTheirNormalOnes)
{
    for (const char* base : {"connect", "disconnect", "ontop"}) {
        SCOPED_TRACE(base);
        wxImage normal = BuiltinPicture(wxString("images/") + base + ".png").ConvertToImage();
        wxImage greyed = BuiltinPicture(wxString("images/") + base + "_greyed.png").ConvertToImage();
        EXPECT_FALSE(SamePixels(normal, greyed));
    }
}

TEST(BuiltinPictures, AnyOtherNameGivesTheEmptyPicture)
{
    for (const char* name : {"", "images/Connect.png", "IMAGES/connect.png", "images/connect.PNG", "connect.png",
                             "images/connect.png ", "images/connect", "images/unknown.png", "./images/ontop.png"}) {
        EXPECT_FALSE(BuiltinPicture(name).IsOk()) << name;
    }
}

TEST(BuiltinPictures, PictureFilesShowTheSameArtAsTheBuiltInOnes)
{
    for (const char* name : {"images/view_bottom.png", "images/view_remove.png", "images/ontop.png",
                             "images/ontop_greyed.png"}) {
        SCOPED_TRACE(name);
        wxImage file;
        // Loading works only if the PNG handler of wxImage has been registered beforehand.
        ASSERT_TRUE(file.LoadFile(wxString(OMBREL_SOURCE_DIR) + "/" + name, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(file.GetSize(), wxSize(16, 16));
        EXPECT_TRUE(SamePixels(file, BuiltinPicture(name).ConvertToImage()));
    }
}
