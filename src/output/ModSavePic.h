#pragma once

#include <QImage>
#include <QString>

// The one place that writes image files.
namespace ModSavePic {

// Writes `picture` to `fileName` in the format named by `type` (case-insensitive):
//   "jpg"/"jpeg"  JPEG of `quality` (0..100)
//   "png"         PNG
//   "gif"         GIF, 256 colours at most (exact when the picture has no more,
//                 median cut otherwise)
//   "tiff"/"tif"  TIFF: `compression` 6 none or 2 LZW; `colourDepth` 24 (RGB),
//                 32 (RGBA), 8 (palette) or 1 (black and white)
//   "bmp"         24-bit Windows bitmap
// An existing file is replaced. The file appears only once it is complete (it is
// written beside its final name and renamed), so a failed write leaves the old
// file, or none, in place. The screen shows the busy pointer meanwhile and the
// default one afterwards. A null picture writes nothing and shows nothing. Any
// other failure shows the error box ("错误") with the error number and reason:
//   9   unknown type
//   5   TIFF compression or colour depth that cannot be written
//   75  the file could not be written (the system's reason follows)
void SaveImageFile(const QImage& picture, const QString& fileName, const QString& type, int quality,
                   int colourDepth, int compression);

}
