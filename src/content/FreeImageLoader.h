#pragma once

#include <QImage>
#include <QString>

// FreeImage, loaded at run time. It counts as available only when the
// library loaded and all 22 entry points the program relies on were found;
// otherwise every FreeImage step is skipped and the program runs without it.
// FreeImage reads the files' bytes, which the program reads itself (regular
// files only); names only choose a format by their extension.

bool LoadFreeImageLibrary(const QString &LibraryName = QStringLiteral("libfreeimage.so.3"));
void UnloadFreeImageLibrary();
bool FreeImageAvailable();

// FreeImage's format number of the file (2 is JPEG), -1 when unknown, when
// FreeImage is not available or for ".ANI" and ".ICO" files.
int FreeImageFileType(const QString &FileName);

// Decodes the file into a 32-bit picture, also one of 16 bits a channel;
// false when FreeImage is not available or cannot read the file.
bool FreeImageLoadBitmap(const QString &FileName, QImage &Bitmap);
