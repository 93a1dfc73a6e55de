// libFuzzer target: the EXIF reader and the information rows built from
// whatever it read, fed both as a JPEG file and as a bare TIFF block.
#include "content/ContentInformation.h"
#include "content/ExifReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ExifData jpeg;
    if (jpeg.LoadFromJpegData(bytes) == ExifData::LoadResult::Loaded)
        ContentInformationRows(jpeg);
    ExifData tiff;
    if (tiff.LoadFromTiff(bytes))
        ContentInformationRows(tiff);
    return 0;
}
