#pragma once

#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "tests/layers/GdbTestSupport.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/render/TiffFixtures.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// A map for pictures thousands of pixels wide, in metres: a TIFF layer of
// 8-metre stripes above y = 20, an area below it, both reaching past
// x = 0 and x = width on either side.
inline constexpr COLORREF kWideMapAreaColour = RGB(0, 0, 200);

// The stripe over map x: red and green by turns, its number in blue.
inline COLORREF WideMapStripe(double x)
{
    const int k = static_cast<int>(std::floor((x + 16) / 8));
    return RGB(k % 2 ? 200 : 0, k % 2 ? 0 : 200, k % 251);
}

struct CWideMap {
    static constexpr int kHeight = 40;

    // Shown in a view of width x 40 pixels, a metre a pixel.
    explicit CWideMap(int width)
    {
        TiffPage page;
        page.width = (width + 32) / 8 + 1;
        page.height = 1;
        page.samples = 3;
        page.photometric = PHOTOMETRIC_RGB;
        page.sample = [](int x, int, int s) {
            const COLORREF c = WideMapStripe(x * 8 - 16 + 4);
            return unsigned(s == 0 ? GetRValue(c) : s == 1 ? GetGValue(c) : GetBValue(c));
        };
        WriteWholeFile(dir.File("stripes.tif"), WriteTiff({page}));
        WriteWholeFile(dir.File("stripes.tfw"), "8 0 0 -400 -12 220");
        {
            CGdbSource source;
            const std::string far = std::to_string(width + 100);
            MakeShapeLayer(source, dir.File("area.gdb"), CFeatureSource::kArea,
                           {"-100 -400, " + far + " -400, " + far + " 20, -100 20"});
        }
        SetMetreMap(doc, CMapRect(0, kHeight, width, 0));
        auto raster = std::make_unique<CLayer>("Stripes", dir.File("stripes.tif"), CLayer::kRaster);
        auto area = std::make_unique<CLayer>("Area", dir.File("area.gdb"), CLayer::kArea);
        CDrawStyle style;
        style.penStyle = PS_NULL;
        style.brushStyle = BS_SOLID;
        style.brushColor = kWideMapAreaColour;
        area->GetSublayer(0)->m_style = style;
        for (auto* layer : {&raster, &area}) {
            CMapRect extent;
            EXPECT_TRUE((*layer)->GetExtent(extent));
            (*layer)->SetExtent(extent);
            doc.AddLayer(std::move(*layer), false);
        }
        view.SetWindow(&window);
        view.OnSize(width, kHeight);
        view.ZoomToRect(CMapRect(0, kHeight, width, 0), 0);
    }

    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CTempDir dir;
    CDrelDoc doc;
    CDrelView view{doc};
};

inline COLORREF WideMapPixel(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Every column of a picture of the extent shows both layers, each stripe
// where the map has it, give or take the pixel a stripe's edge falls in;
// the last column shows the last stripe, not its neighbour squeezed in.
inline void ExpectEveryColumnDrawn(const QImage& picture, const CMapRect& extent)
{
    ASSERT_FALSE(picture.isNull());
    const double metresAPixel = (extent.right - extent.left) / picture.width();
    const int stripeRow = picture.height() / 8, areaRow = picture.height() * 7 / 8;
    int wrong = 0;
    for (int x = 0; x < picture.width() && wrong < 5; ++x) {
        const double at = extent.left + (x + 0.5) * metresAPixel;
        const COLORREF stripe = WideMapPixel(picture, x, stripeRow);
        const bool stripeFits = stripe == WideMapStripe(at) || stripe == WideMapStripe(at - metresAPixel) ||
                                stripe == WideMapStripe(at + metresAPixel);
        const bool areaFits = WideMapPixel(picture, x, areaRow) == kWideMapAreaColour;
        wrong += !stripeFits || !areaFits;
        EXPECT_TRUE(stripeFits) << "column " << x << " of " << picture.width() << ": " << std::hex << stripe;
        EXPECT_TRUE(areaFits) << "column " << x << " of " << picture.width();
    }
    const int last = picture.width() - 1;
    EXPECT_EQ(WideMapPixel(picture, last, stripeRow), WideMapStripe(extent.left + (last + 0.5) * metresAPixel));
}
