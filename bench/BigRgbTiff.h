#pragma once

#include "tests/render/RasterFixtures.h"

#include <cstdint>
#include <string>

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
    RasterTiff picture;
    picture.width = picture.height = kBigTiffSide;
    picture.rowsPerStrip = kBigTiffRowsPerStrip;
    picture.colour = [](int x, int y) {
        std::uint8_t rgb[3];
        BigTiffPixel(x, y, rgb);
        return RGB(rgb[0], rgb[1], rgb[2]);
    };
    return WriteRasterTiff(path, picture);
}
