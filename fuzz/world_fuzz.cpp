// fuzz-deps: drel_render
// Reads bytes as the world file of pictures of a few sizes and converts
// rectangles between map and pixels with what it read. Pixels found must lie
// in the picture less its margins; and where the numbers leave room for the
// rounding (pixel sizes far from 0 and infinity, the origin not millions of
// pixels away), the picture's map extent must map back to exactly that.
#include "fuzz/FuzzSupport.h"
#include "render/GeoRaster.h"

#include <cmath>
#include <cstdint>

namespace {

// A picture of a given size that draws nothing.
class CSizedRaster : public CGeoRaster {
public:
    CSizedRaster(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    bool Open(const std::string&) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool Draw(CDC&, const CRect&, const CRect&, CDC*) override { return false; }
};

bool Inside(const CRect& pixels, const CRect& usable)
{
    return pixels.left <= pixels.right && pixels.top <= pixels.bottom && pixels.left >= usable.left &&
           pixels.right <= usable.right && pixels.top >= usable.top && pixels.bottom <= usable.bottom;
}

bool WellConditioned(double size, double origin)
{
    return std::isnormal(size) && std::fabs(size) > 1e-200 && std::fabs(size) < 1e200 &&
           std::fabs(origin / size) < 1e9;
}

void CheckPicture(const std::string& picture, int width, int height)
{
    CSizedRaster raster(width, height);
    if (!raster.ReadWorldFile(picture))
        __builtin_trap();
    const CRect margins = raster.GetMargins();
    if (margins.left < 0 || margins.left > width || margins.right < 0 || margins.right > width ||
        margins.top < 0 || margins.top > height || margins.bottom < 0 || margins.bottom > height)
        __builtin_trap();
    const CRect usable(margins.left, margins.top, width - margins.right - 1, height - margins.bottom - 1);

    CMapRect extent;
    if (!raster.GetMapExtent(extent))
        __builtin_trap();
    CRect pixels;
    const bool found = raster.MapToPixelRect(extent, pixels);
    if (found && !Inside(pixels, usable))
        __builtin_trap();
    if (usable.left <= usable.right && usable.top <= usable.bottom && std::isfinite(extent.left) &&
        std::isfinite(extent.right) && std::isfinite(extent.top) && std::isfinite(extent.bottom) &&
        WellConditioned(raster.GetPixelSizeX(), raster.GetOriginX()) &&
        WellConditioned(raster.GetPixelSizeY(), raster.GetOriginY()) && !(found && pixels == usable))
        __builtin_trap();

    // Rectangles over, inside and beside the picture, and a point.
    const double w = extent.right - extent.left, h = extent.bottom - extent.top;
    const CMapRect probes[] = {
        CMapRect(extent.left + w / 4, extent.top + h / 4, extent.right - w / 3, extent.bottom - h / 3),
        CMapRect(extent.right, extent.top, extent.right + w, extent.bottom),
        CMapRect(extent.left - w, extent.top - h, extent.right + w, extent.bottom + h),
        CMapRect(extent.left + w / 2, extent.top + h / 2, extent.left + w / 2, extent.top + h / 2),
    };
    for (const CMapRect& probe : probes)
        if (raster.MapToPixelRect(probe, pixels) && !Inside(pixels, usable))
            __builtin_trap();
    raster.PixelToMapRect(usable);
    raster.PixelToMapRect(CRect(-1, -1, width, height));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietFileServices();
    const std::string folder = FuzzFolder("drel-world-fuzz");
    WriteFuzzFile(folder + "picture.wld", data, size);
    CheckPicture(folder + "picture.bmp", 1, 1);
    CheckPicture(folder + "picture.bmp", 40, 30);
    CheckPicture(folder + "picture.bmp", 30000, 20000);
    return 0;
}
