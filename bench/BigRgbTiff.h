#pragma once

#include "platform/Stream.h"
#include "render/ImageStream.h"

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

// The 10000 x 10000 8-bit RGB TIFF the raster benchmarks draw, in strips
// of 16 rows, uncompressed.
inline constexpr int kBigTiffSide = 10000;
inline constexpr int kBigTiffRowsPerStrip = 16;

// Each pixel tells its row in red and green and its fortieth of a column in blue.
inline void BigTiffPixel(int x, int y, std::uint8_t* rgb)
{
    rgb[0] = static_cast<std::uint8_t>(y % 256);
    rgb[1] = static_cast<std::uint8_t>(y / 256);
    rgb[2] = static_cast<std::uint8_t>(x / 40);
}

// False when it could not be written whole.
inline bool WriteBigRgbTiff(const std::string& path)
{
    CxStdioStream stream;
    if (!stream.Open(path, "wb"))
        return false;
    TIFF* tif = OpenTiffOnStream(&stream, "wl");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kBigTiffSide));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(kBigTiffSide));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kBigTiffRowsPerStrip));
    std::vector<std::uint8_t> row(std::size_t(kBigTiffSide) * 3);
    bool written = true;
    for (int y = 0; written && y < kBigTiffSide; ++y) {
        for (int x = 0; x < kBigTiffSide; ++x)
            BigTiffPixel(x, y, &row[3 * std::size_t(x)]);
        written = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) >= 0;
    }
    written = written && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return written;
}
