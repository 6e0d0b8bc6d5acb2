#pragma once

#include "layers/GridFile.h"
#include "layers/Layer.h"

#include <functional>
#include <string>

class CThemeClassList;

// A raster elevation model: grid tiles (the file entries) drawn as
// coloured cells through the height classes of the first sublayer.
// Values are metres, or with kFieldStrength hundredths of dB(uV/m), or
// with kPlainValues numbers without a unit.
class CDtmLayer : public CLayer {
public:
    static const CRuntimeClass kClass;
    static CObject* CreateObject() { return new CDtmLayer; }

    CDtmLayer() = default;
    // An elevation layer whose first sublayer is classified.
    CDtmLayer(const std::string& name, const std::string& path);

    const CRuntimeClass* GetRuntimeClass() const override { return &kClass; }
    // The tiles that may reach into the view, in order, each opened afresh
    // with its extent (of cell centres) stored back into its file entry,
    // and the part of its cells' area inside the view painted through the
    // height classes into dc and the view's memory context: every cell
    // whole, so neighbouring tiles meet without a gap. A tile that will not open, or says
    // anything while drawn, is told of once. Cells are blended with the
    // first sublayer's kInterpolateGrid.
    void Draw(CDC& dc, IDrawingView& view) override;
    // The value tip: the value of the first tile whose cells' area holds
    // the point and that has a value there (the nearest cell's, as painted), as a marker
    // and its text on the view (overlays cleared first); a beep when no
    // tile has one.
    bool ShowObjectInfoAt(const CMapPoint& point, CDrelView& view) override;
    // The elevation layer's sheet (layers/DtmLayerPropertySheet.h); page
    // groups 0 and 3 go to it, any other shows every page.
    bool EditProperties(CDrelDoc* document, int pageGroup) override;

    // The class list of the first sublayer; null when the layer has no sublayer.
    CThemeClassList* GetHeightClasses() const;
    // Twenty height ranges from below sea level to 4000 m in map colours,
    // then grey for every other value.
    void SetDefaultClasses();
    // The height classes as the grid paints them: each class's range and
    // fill colour, the last class taking every value the others leave.
    // Empty without classes or for classes of texts.
    CGridFile::ColourClasses GetColourClasses() const;
    // A grid value as the value tip shows it.
    std::string FormatValue(double value) const;

private:
    // Opens tile i afresh, its extent stored back into its entry, for the
    // work; what the file has to say meanwhile is told once while it stays
    // broken. False when it does not open.
    bool UseTile(size_t i, const std::function<void(CGridFile&)>& work);
};
