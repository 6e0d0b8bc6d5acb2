/*
 * Chooses a feature source from the path's ending, opens or creates files through it, and hands an
 * open source the settings a layer keeps for its data. OpenLayer runs Open, which goes through
 * CreateSource and so closes anything open first, then ApplyLayer. The owned source is the only
 * state, and the failure paths reset it, so GetSource returns null afterwards. Close reports
 * whether the source ended with a write or create error.
 */
#include "layers/LayerReader.h"

#include "core/Expr.h"
#include "core/SpatialFilter.h"
#include "layers/DxfSource.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LonLatTableSource.h"
#include "layers/ShapefileSource.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"

#include <new>

namespace {

constexpr int kBrokenFilter = 1190;
constexpr int kSyntaxError = 2;

// The ending is matched without regard to case, so "roads.SHP" gets a Shapefile source. "dbf" and
// "trk" share the longitude/latitude table source. Any other ending gives null, which CreateSource
// turns into false.
std::unique_ptr<CFeatureSource> MakeSource(const std::string& path)
{
    if (EndsWithNoCase1257(path, "gdb"))
        return std::make_unique<CGdbSource>();
    if (EndsWithNoCase1257(path, "shp"))
        return std::make_unique<CShapefileSource>();
    if (EndsWithNoCase1257(path, "dxf"))
        return std::make_unique<CDxfSource>();
    if (EndsWithNoCase1257(path, "dbf") || EndsWithNoCase1257(path, "trk"))
        return std::make_unique<CLonLatTableSource>();
    return nullptr;
}

// The message of the filter's first compile error over the source's table.
std::string FilterErrorText(const CDbfTable& table, const std::string& filter)
{
    // Compiles the filter again only to get its error, and requires a logical result. When the
    // error maps to no message id (zero or less), or its string is empty, the generic syntax
    // message is used.
    CExpr expr(&table, filter);
    expr.RequireLogical();
    const int id = ExprErrorMessageId(expr.GetErrorCode());
    std::string text = id > 0 ? LoadString(id) : std::string();
    return text.empty() ? LoadString(kSyntaxError) : text;
}

// Lines give mode 1, areas give mode 2, and every other layer type gives 0.
int SpatialFilterMode(int layerType)
{
    switch (layerType) {
    case CLayer::kLine:
        return 1;
    case CLayer::kArea:
        return 2;
    default:
        return 0;
    }
}

} // namespace

CLayerReader::CLayerReader() = default;

CLayerReader::CLayerReader(std::unique_ptr<CFeatureSource> source) : m_source(std::move(source)) {}

CLayerReader::~CLayerReader() = default;

bool CLayerReader::IsOpen() const
{
    return m_source && m_source->IsOpen();
}

void CLayerReader::AttachSource(std::unique_ptr<CFeatureSource> source)
{
    m_source = std::move(source);
}

bool CLayerReader::CreateSource(const std::string& path)
{
    Close();
    try {
        m_source = MakeSource(path);
    } catch (const std::bad_alloc&) {
        m_source.reset();
    }
    return m_source != nullptr;
}

bool CLayerReader::Open(const std::string& path)
{
    if (!CreateSource(path))
        return false;
    if (m_source->Open(path))
        return true;
    m_source.reset();
    return false;
}

bool CLayerReader::OpenLayer(const CLayer* layer)
{
    if (!layer) {
        Close();
        return false;
    }
    // What the file says while it opens (no Shapefile, shapes not read) is
    // told once for the layer, as its drawing tells it, not at every query.
    const std::string& path = layer->GetPath();
    // Messages raised during Open are held back. A failed open that raised none is never offered
    // to ShouldReportOpenProblem.
    CHeldMessages held;
    const bool opened = Open(path);
    held.Release();
    if ((opened || !held.Messages().empty()) && layer->ShouldReportOpenProblem(path, !held.Messages().empty()))
        held.Show();
    return opened && ApplyLayer(layer);
}

bool CLayerReader::ApplyLayer(const CLayer* layer)
{
    if (!m_source || !layer) {
        Close();
        return false;
    }
    CFeatureSource& source = *m_source;
    if (layer->HasFlag(CLayer::kHasAliases))
        source.SetFieldAliases(&layer->FieldAliases());
    // An empty hidden-field list is passed as null.
    if (layer->HasFlag(CLayer::kHasHiddenFields))
        source.GetTable().SetHiddenFields(layer->HiddenFields().empty() ? nullptr : &layer->HiddenFields());
    // If the source accepts newest-record mode, the filter, record list and spatial filter are
    // skipped. If it refuses, setup goes on as usual.
    if (layer->HasFlag(CLayer::kNewestRecordOnly) && source.SetLastRecordMode())
        return true;
    if (!layer->GetFilter().empty()) {
        const bool compiled = source.SetFilter(layer->GetFilter());
        if (layer->ShouldReportBrokenFilter(compiled))
            AppMessageBox(LoadStringArgs(kBrokenFilter, layer->GetName(),
                                         FilterErrorText(source.GetTable(), layer->GetFilter())),
                          MB_OK | MB_ICONWARNING, kBrokenFilter);
        if (!compiled) {
            Close();
            return false;
        }
    }
    // A record list is set only when its count is positive.
    if (layer->GetRecordCount() > 0)
        source.SetRecordList(layer->GetRecordList(), layer->GetRecordCount());
    if (CSpatialFilter* filter = layer->GetSpatialFilter()) {
        // The mode is set on the layer's own filter object, which the source then uses.
        filter->SetMode(SpatialFilterMode(layer->GetType()));
        source.SetSpatialFilter(filter);
    }
    return true;
}

bool CLayerReader::Close()
{
    if (!m_source)
        return false;
    // Closing may still write (a new Shapefile is put in place then).
    m_source->Close();
    // The error is read before the reset destroys the source. A read error left at closing still
    // returns true.
    const int error = m_source->GetError();
    m_source.reset();
    return error != CFeatureSource::kWriteError && error != CFeatureSource::kCreateError;
}

bool CLayerReader::Create(const std::string& path, int type)
{
    if (!CreateSource(path))
        return false;
    if (m_source->Create(path, type, nullptr))
        return true;
    m_source.reset();
    return false;
}
