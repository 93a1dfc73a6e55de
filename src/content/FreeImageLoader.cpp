/*
 * Loads FreeImage with dlopen at run time, resolves its entry points into one shared table, and
 * decodes picture files through it into a QImage. The other public calls do nothing until
 * LoadFreeImageLibrary succeeds: the g_available flag gates them, and UnloadFreeImageLibrary
 * clears it before it resets the table. To decode a file, the code reads the file's bytes itself
 * and asks FreeImage for the format, first from those bytes, then from the name, then from a fixed
 * list of extensions. It then loads the bitmap from memory, converts unusual depths to a standard
 * bitmap, and copies the rows into an ARGB32 image.
 */
#include "content/FreeImageLoader.h"

#include "content/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>

namespace {

struct FIBITMAP;
struct FIMEMORY;
using FIBOOL = std::int32_t;
using FIDWORD = std::uint32_t;

// Laid out like the block at the start of FreeImage's info area; ConvertToImage uses only its
// size, to step past it to the palette.
struct InfoHeader { // BITMAPINFOHEADER as FreeImage lays it out
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

// Filled by ResolveAll from the loaded library and reset to all null on unload.
struct FreeImageApi {
    int (*GetFileType)(const char *, int) = nullptr;
    int (*GetFIFFromFilename)(const char *) = nullptr;
    FIBITMAP *(*Load)(int, const char *, int) = nullptr;
    InfoHeader *(*GetInfoHeader)(FIBITMAP *) = nullptr;
    void *(*GetInfo)(FIBITMAP *) = nullptr;
    unsigned (*GetBPP)(FIBITMAP *) = nullptr;
    std::uint8_t *(*GetBits)(FIBITMAP *) = nullptr;
    void (*Unload)(FIBITMAP *) = nullptr;
    void (*Initialise)(FIBOOL) = nullptr;
    void (*DeInitialise)() = nullptr;
    FIBOOL (*Save)(int, FIBITMAP *, const char *, int) = nullptr;
    FIBITMAP *(*Allocate)(int, int, int, unsigned, unsigned, unsigned) = nullptr;
    unsigned (*GetColorsUsed)(FIBITMAP *) = nullptr;
    unsigned (*GetHeight)(FIBITMAP *) = nullptr;
    unsigned (*GetWidth)(FIBITMAP *) = nullptr;
    FIBITMAP *(*Rescale)(FIBITMAP *, int, int, int) = nullptr;
    FIMEMORY *(*OpenMemory)(std::uint8_t *, FIDWORD) = nullptr;
    void (*CloseMemory)(FIMEMORY *) = nullptr;
    FIBITMAP *(*LoadFromMemory)(int, FIMEMORY *, int) = nullptr;
    int (*GetFileTypeFromMemory)(FIMEMORY *, int) = nullptr;
    FIBOOL (*SaveToMemory)(int, FIBITMAP *, FIMEMORY *, int) = nullptr;
    FIBOOL (*AcquireMemory)(FIMEMORY *, std::uint8_t **, FIDWORD *) = nullptr;
    // Not required: without them pictures of other depths and sample types
    // (16 bits a channel, greyscale of 16 bits and more) are not read.
    int (*GetImageType)(FIBITMAP *) = nullptr;
    FIBITMAP *(*ConvertTo32Bits)(FIBITMAP *) = nullptr;
    FIBITMAP *(*ConvertToStandardType)(FIBITMAP *, FIBOOL) = nullptr;
};

// Only JPEG loads get non-zero load flags, JpegAccurate, in FreeImageLoadBitmap.
constexpr int FormatJpeg = 2;
constexpr int JpegAccurate = 2;
// FreeImage's sample types (FREE_IMAGE_TYPE).
constexpr int TypeBitmap = 1;
constexpr int TypeRgb16 = 9;
constexpr int TypeRgba16 = 10;
// The file's first bytes tell FreeImage its format.
constexpr qint64 SignatureBytes = 64 * 1024;
// FreeImage reads from memory of at most 4 GB; a picture file of more than
// 1 GB is not read into memory at all.
constexpr qint64 LargestFile = qint64(1) << 30;

// Shared by every function here; only g_available is atomic, while g_library and g_api are plain
// globals.
void *g_library = nullptr;
FreeImageApi g_api;
std::atomic<bool> g_available{false};

// Looks up one symbol in g_library and stores it cast to the pointer's type; a missing symbol
// leaves the target null, and the return tells whether it was found.
template <typename Function>
bool Resolve(Function &target, const char *name)
{
    void *symbol = dlsym(g_library, name);
    target = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

// Each required symbol is tried even after one fails, because &= does not short-circuit. The three
// optional ones are looked up only when every required one was found, and their absence never
// makes this fail.
bool ResolveAll()
{
    bool ok = true;
    ok &= Resolve(g_api.GetFileType, "FreeImage_GetFileType");
    ok &= Resolve(g_api.GetFIFFromFilename, "FreeImage_GetFIFFromFilename");
    ok &= Resolve(g_api.Load, "FreeImage_Load");
    ok &= Resolve(g_api.GetInfoHeader, "FreeImage_GetInfoHeader");
    ok &= Resolve(g_api.GetInfo, "FreeImage_GetInfo");
    ok &= Resolve(g_api.GetBPP, "FreeImage_GetBPP");
    ok &= Resolve(g_api.GetBits, "FreeImage_GetBits");
    ok &= Resolve(g_api.Unload, "FreeImage_Unload");
    ok &= Resolve(g_api.Initialise, "FreeImage_Initialise");
    ok &= Resolve(g_api.DeInitialise, "FreeImage_DeInitialise");
    ok &= Resolve(g_api.Save, "FreeImage_Save");
    ok &= Resolve(g_api.Allocate, "FreeImage_Allocate");
    ok &= Resolve(g_api.GetColorsUsed, "FreeImage_GetColorsUsed");
    ok &= Resolve(g_api.GetHeight, "FreeImage_GetHeight");
    ok &= Resolve(g_api.GetWidth, "FreeImage_GetWidth");
    ok &= Resolve(g_api.Rescale, "FreeImage_Rescale");
    ok &= Resolve(g_api.OpenMemory, "FreeImage_OpenMemory");
    ok &= Resolve(g_api.CloseMemory, "FreeImage_CloseMemory");
    ok &= Resolve(g_api.LoadFromMemory, "FreeImage_LoadFromMemory");
    ok &= Resolve(g_api.GetFileTypeFromMemory, "FreeImage_GetFileTypeFromMemory");
    ok &= Resolve(g_api.SaveToMemory, "FreeImage_SaveToMemory");
    ok &= Resolve(g_api.AcquireMemory, "FreeImage_AcquireMemory");
    if (ok) {
        Resolve(g_api.GetImageType, "FreeImage_GetImageType");
        Resolve(g_api.ConvertTo32Bits, "FreeImage_ConvertTo32Bits");
        Resolve(g_api.ConvertToStandardType, "FreeImage_ConvertToStandardType");
    }
    return ok;
}

// FreeImage's format of the bytes; -1 when they are none it knows.
int FormatOfData(QByteArray &Data)
{
    // The stream is opened on Data's own buffer, which is why Data is not const here, and it is
    // closed as soon as the format is read.
    FIMEMORY *memory = g_api.OpenMemory(reinterpret_cast<std::uint8_t *>(Data.data()), FIDWORD(Data.size()));
    if (!memory)
        return -1;
    const int format = g_api.GetFileTypeFromMemory(memory, 0);
    g_api.CloseMemory(memory);
    return format;
}

// A bitmap of 1, 4, 8, 24 or 32 bits for one of another depth or sample
// type (FreeImage's copy, to be unloaded); null when the bitmap is one
// already or cannot be converted.
FIBITMAP *StandardBitmap(FIBITMAP *bitmap)
{
    // Without GetImageType every bitmap counts as a plain one, so only its depth decides.
    const int type = g_api.GetImageType ? g_api.GetImageType(bitmap) : TypeBitmap;
    const unsigned bpp = g_api.GetBPP(bitmap);
    // Plain bitmaps of the five depths that ConvertToImage handles need no copy.
    if (type == TypeBitmap && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32))
        return nullptr;
    // Plain bitmaps of other depths and 16-bit-per-channel RGB or RGBA go to 32 bits; other sample
    // types go through ConvertToStandardType with its second argument true.
    if ((type == TypeBitmap || type == TypeRgb16 || type == TypeRgba16) && g_api.ConvertTo32Bits)
        return g_api.ConvertTo32Bits(bitmap);
    if (type != TypeBitmap && g_api.ConvertToStandardType)
        return g_api.ConvertToStandardType(bitmap, 1);
    return nullptr;
}

QString UpperSuffix(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // Gives ".TGA" for "a.tga" and an empty string when there is no suffix, in the form that
    // FormatByExtension and the .ANI/.ICO test compare against.
    return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

// Fixed format numbers for a few extensions, used only after the name lookup gave -1; every other
// extension gives -1.
int FormatByExtension(const QString &extension)
{
    if (extension == u".TGA" || extension == u".TARGA")
        return 17;
    if (extension == u".MNG")
        return 6;
    if (extension == u".PCD")
        return 9;
    if (extension == u".WBMP")
        return 19;
    if (extension == u".CUT")
        return 21;
    return -1;
}

// The format by the file's bytes (its first ones or all), else by its name;
// -1 for ".ANI" and ".ICO" files.
int FormatOfFile(const QString &FileName, QByteArray &Bytes)
{
    // .ANI and .ICO files are refused before any lookup, whatever their bytes hold.
    const QString extension = UpperSuffix(FileName);
    if (extension == u".ANI" || extension == u".ICO")
        return -1;
    // Empty bytes skip the content check. FreeImageFileType passes at most SignatureBytes, while
    // FreeImageLoadBitmap passes the whole file.
    int format = Bytes.isEmpty() ? -1 : FormatOfData(Bytes);
    if (format == -1)
        format = g_api.GetFIFFromFilename(QFile::encodeName(FileName).constData());
    if (format == -1)
        format = FormatByExtension(extension);
    return format;
}

// FreeImage keeps rows bottom-up, each padded to 4 bytes, pixels as B G R (A)
// on little-endian machines.
QImage ConvertToImage(FIBITMAP *bitmap)
{
    const int width = int(g_api.GetWidth(bitmap));
    const int height = int(g_api.GetHeight(bitmap));
    const unsigned bpp = g_api.GetBPP(bitmap);
    const std::uint8_t *bits = g_api.GetBits(bitmap);
    if (width <= 0 || height <= 0 || !bits)
        return {};
    // Rows are padded to whole 32-bit words: width 10 at 24 bpp is 240 bits, (240 + 31) / 32 = 8
    // words, so the pitch is 32 bytes.
    const qsizetype pitch = ((qsizetype(width) * bpp + 31) / 32) * 4;
    const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if (bpp != 32 && bpp != 24 && !indexed)
        return {};
    QList<QRgb> palette;
    if (indexed) {
        const auto *info = static_cast<const std::uint8_t *>(g_api.GetInfo(bitmap));
        // The palette follows the info header directly as 4-byte B G R entries. Its count is
        // capped at 2^bpp and the rest is padded with black, so every masked pixel index is in
        // range.
        const unsigned colours = qMin(g_api.GetColorsUsed(bitmap), 1u << bpp);
        const auto *quads = info + sizeof(InfoHeader);
        for (unsigned i = 0; i < colours; ++i)
            palette.append(qRgb(quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]));
        palette.resize(qsizetype(1) << bpp, qRgb(0, 0, 0));
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        // y counts from the top, so source row height - 1 - y is read to flip the bottom-up
        // storage.
        const std::uint8_t *row = bits + qsizetype(height - 1 - y) * pitch;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bpp == 32) {
                const std::uint8_t *p = row + x * 4;
                out[x] = qRgba(p[2], p[1], p[0], p[3]);
            } else if (bpp == 24) {
                const std::uint8_t *p = row + x * 3;
                out[x] = qRgb(p[2], p[1], p[0]);
            } else {
                // Indexed pixels are packed from the high bit: at 4 bpp, x = 3 has bitIndex 12, so
                // it is read from byte 1 with shift 8 - 4 - 4 = 0, the low nibble.
                const int bitIndex = x * int(bpp);
                const int shift = 8 - int(bpp) - (bitIndex % 8);
                const int index = (row[bitIndex / 8] >> shift) & ((1 << bpp) - 1);
                out[x] = palette[index];
            }
        }
    }
    return image;
}

} // namespace

bool LoadFreeImageLibrary(const QString &LibraryName)
{
    // Any library loaded before is released first, so a second call leaves only the new one.
    UnloadFreeImageLibrary();
    g_library = dlopen(QFile::encodeName(LibraryName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!g_library)
        return false;
    // A library that lacks a required symbol is closed again and the table is reset.
    if (!ResolveAll()) {
        UnloadFreeImageLibrary();
        return false;
    }
    // Set last, after every required pointer has been filled.
    g_available = true;
    return true;
}

void UnloadFreeImageLibrary()
{
    // Cleared first, so the public calls return early before the pointers are reset.
    g_available = false;
    g_api = FreeImageApi();
    if (g_library)
        dlclose(g_library);
    g_library = nullptr;
}

bool FreeImageAvailable()
{
    return g_available;
}

int FreeImageFileType(const QString &FileName)
{
    if (!g_available)
        return -1;
    // Only the first SignatureBytes of the file are read for the format check.
    QByteArray signature = ReadRegularFile(FileName, SignatureBytes);
    return FormatOfFile(FileName, signature);
}

bool FreeImageLoadBitmap(const QString &FileName, QImage &Bitmap)
{
    if (!g_available)
        return false;
    try {
        // FreeImage is handed the file's bytes, never its name: it would open
        // whatever the name stands for by then, a pipe as well.
        QFile file;
        // Files over LargestFile are refused before any byte is read.
        if (!OpenRegularFile(FileName, file) || file.size() > LargestFile)
            return false;
        QByteArray data = file.readAll();
        file.close();
        // An empty file is refused without asking FreeImage.
        const int format = data.isEmpty() ? -1 : FormatOfFile(FileName, data);
        if (format < 0)
            return false;
        FIMEMORY *memory = g_api.OpenMemory(reinterpret_cast<std::uint8_t *>(data.data()), FIDWORD(data.size()));
        if (!memory)
            return false;
        FIBITMAP *bitmap = g_api.LoadFromMemory(format, memory, format == FormatJpeg ? JpegAccurate : 0);
        // The memory stream is closed whether or not loading succeeded.
        g_api.CloseMemory(memory);
        if (!bitmap)
            return false;
        // When standard is not null it is a separate bitmap, so it and the original are both
        // unloaded after conversion.
        FIBITMAP *standard = StandardBitmap(bitmap);
        QImage image = ConvertToImage(standard ? standard : bitmap);
        if (standard)
            g_api.Unload(standard);
        g_api.Unload(bitmap);
        if (image.isNull())
            return false;
        // Bitmap is changed only on success; every failure path, the catch included, leaves it as
        // it was.
        Bitmap = image;
        return true;
    } catch (...) {
        return false;
    }
}
