/*
 * Helpers shared by the drawing passes over a layer. SublayerDrawn picks the sublayer for the
 * view's scale and keeps it only when it draws. OpenForDrawing opens the layer's file with the
 * messages raised during opening held back, then decides whether to show them. ForEachFileInView
 * points the layer at one file at a time, calls the pass, and writes back each file's extent.
 */
#include "render/LayerPass.h"

#include "layers/DrawingView.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/Sublayer.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
constexpr int kCannotOpenFile = 1007;
} // namespace

const CSublayer* SublayerDrawn(const CLayer& layer, const IDrawingView& view)
{
    const CSublayer* sublayer = layer.GetSublayerForScale(view.GetScaleDenominator());
    // Only the kinds kOneStyle and kClassified draw; any other kind counts as drawing nothing.
    if (!sublayer || (sublayer->m_kind != CSublayer::kOneStyle && sublayer->m_kind != CSublayer::kClassified))
        return nullptr;
    return sublayer;
}

bool DrawnAtScale(const CLayer& layer, const IDrawingView& view)
{
    return !layer.StylePasses().empty() || SublayerDrawn(layer, view);
}

int RoundedScale(const IDrawingView& view)
{
    const double scale = view.GetScaleDenominator();
    // The negated test also sends NaN to 0, along with zero and negative scales.
    if (!(scale > 0))
        return 0;
    // Adding 0.5 rounds a positive scale to the nearest integer, and capping at INT_MAX keeps the
    // cast in range. For example, 25000.4 gives 25000 and 25000.6 gives 25001.
    return static_cast<int>(std::min(scale + 0.5, static_cast<double>(INT_MAX)));
}

void ReportUnopenedFile(const CLayer& layer)
{
    if (layer.ShouldReportOpenProblem(layer.GetPath(), true))
        AppMessageBoxArg(kCannotOpenFile, layer.GetPath());
}

CFeatureSource* OpenForDrawing(CLayer& layer, CLayerReader& reader)
{
    const std::string& path = layer.GetPath();
    // Messages raised inside Open are held back until Release, so that they can be shown once or
    // dropped.
    CHeldMessages held;
    const bool opened = reader.Open(path);
    held.Release();
    if (!opened) {
        // The source's own reason (no Shapefile, a shape type not read) stands for the plain one.
        if (held.Messages().empty())
            ReportUnopenedFile(layer);
        else if (layer.ShouldReportOpenProblem(path, true))
            held.Show();
        return nullptr;
    }
    // When the file opens, held messages are shown only if the layer allows it for this path.
    if (layer.ShouldReportOpenProblem(path, !held.Messages().empty()))
        held.Show();
    // A layer that cannot be applied to the reader gives null without any message.
    if (!reader.ApplyLayer(&layer))
        return nullptr;
    CFeatureSource* source = reader.GetSource();
    CMapRect extent;
    // An empty file says nothing of where objects added later will lie.
    if (source->GetExtent(extent) && extent.IsValid())
        layer.SetExtent(extent);
    return source;
}

void ForEachFileInView(CLayer& layer, const IDrawingView& view, const std::function<void()>& draw)
{
    const CMapRect extent = layer.GetExtent();
    {
        CLayer::COneFileScope scope(layer);
        for (size_t i = 0; i < layer.Files().size(); ++i) {
            if (CheckDrawInterrupt())
                break;
            // The entry is copied because draw may change the file list. The size check below
            // guards the write-back if the list has shrunk.
            const CLayerFileEntry entry = layer.Files()[i];
            if (!MeetsView(entry.extent, view))
                continue;
            layer.SetExtent(entry.extent);
            scope.SetFile(entry.path);
            draw();
            if (i < layer.Files().size())
                layer.Files()[i].extent = layer.GetExtent();
        }
    }
    // The layer's own extent, which the loop overwrote with each file's extent, is put back.
    layer.SetExtent(extent);
}
