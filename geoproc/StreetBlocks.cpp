/*
 * Builds block areas and street surface areas from a street line layer. BuildStreetBlocks asks for
 * the choice, and CBlockOutput prepares each output as a new map layer or, when regenerating, as a
 * plain file. MakeBlocks copies the chosen streets with their widths, plus the frame's lines, into
 * a temporary line file, builds its topology into a second temporary file and traces the areas
 * from that. CStreetBlockRules supplies the dialog's defaults and checks, and keeps accepted
 * choices in one static CRemembered for later runs. A regeneration also rewrites the layer's
 * topology and lanes files in the map folder.
 */
#include "geoproc/StreetBlocks.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "core/ShapeArray.h"
#include "geoproc/ClosedAreas.h"
#include "geoproc/GeoprocDialogs.h"
#include "geoproc/GeoprocFrame.h"
#include "geoproc/LineTopology.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/ResultFiles.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/UserServices.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

enum StreetBlockMessage : int {
    kLayerNameTaken = 1001,
    kCannotCreateFile = 1027,
    kNoStreetWidth = 1103,
    kReplaceFile = 2000,
};

// The width of each line in the temporary files: the chosen width of a
// street, 0 for the frame's lines.
constexpr char kWidthField[] = "_PLOTIS";
// Used when regenerating: the topology file takes streets of Tipas 0 or more except 101, and the
// lanes file takes those of Tipas 7, 9 or 101.
constexpr char kRegenerateFilter[] = "Tipas >= 0 .AND. Tipas <> 101";
constexpr char kLanesFilter[] = "Tipas = 7 .OR. Tipas = 9 .OR. Tipas = 101";
constexpr char kLanesFile[] = "gatveles.gdb";
constexpr double kRegenerateTolerance = 1.0;

// Defaults for the next dialog, changed only by Accept and kept for the program's run.
struct CRemembered {
    std::string widthField = "Plotis";
    std::string frameLayer = Utf8ToCp1257("Rėmelis");
    double tolerance = 1.0;
};

CRemembered& Remembered()
{
    static CRemembered remembered;
    return remembered;
}

int FindNoCase(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualsNoCase1257(names[i], name))
            return static_cast<int>(i);
    return -1;
}

// The layer's own filter again when the scope ends, whatever was set.
class CFilterKeeper {
public:
    // The filter is saved on construction. Restore may run early, and the destructor sets the same
    // saved filter again.
    explicit CFilterKeeper(CLayer& layer) : m_layer(layer), m_filter(layer.GetFilter()) {}
    ~CFilterKeeper() { Restore(); }
    CFilterKeeper(const CFilterKeeper&) = delete;
    CFilterKeeper& operator=(const CFilterKeeper&) = delete;
    void Restore() { m_layer.SetFilter(m_filter); }

private:
    CLayer& m_layer;
    std::string m_filter;
};

// A result file that could not be made or take its name is told.
bool Told(bool done, const CResultFiles& files)
{
    // done is passed through, so callers test Told(...) directly; a failure CResultFiles already
    // told is not told twice.
    if (!done && !files.FailureTold())
        AppMessageBoxArg(kCannotCreateFile, files.GetPath(), MB_OK | MB_ICONWARNING);
    return done;
}

// The files of a temporary layer go when the scope ends.
class CTemporaryLayer {
public:
    // The document suggests a free path for the base; the suggested name is not kept.
    explicit CTemporaryLayer(const CDrelDoc& document, const char* base)
    {
        std::string name;
        document.SuggestNewLayerNames(name, m_path, base);
    }
    ~CTemporaryLayer() { Remove(); }
    CTemporaryLayer(const CTemporaryLayer&) = delete;
    CTemporaryLayer& operator=(const CTemporaryLayer&) = delete;
    const std::string& GetPath() const { return m_path; }
    void Remove()
    {
        // Deletes each file of the layer that exists. After an early Remove, as in MakeBlocks, the
        // destructor finds nothing left.
        for (const std::string& file : CResultFiles::LayerFiles(m_path))
            if (FileExists(file))
                RemoveFile(file);
    }

private:
    std::string m_path;
};

// A result file of the blocks: a new layer of the map, or (regenerating)
// a file only. An empty path writes nowhere.
class CBlockOutput {
public:
    CBlockOutput(CDrelDoc& document, const std::string& name, const std::string& path, bool addLayer)
    {
        // Neither holder is made, so Begin and End return true and GetWritePath gives an empty
        // string.
        if (path.empty())
            return;
        if (addLayer) {
            CResultLayerChoice choice;
            choice.name = name;
            choice.path = path;
            choice.type = CLayer::kArea;
            // Dialog 30806 asked about a file there.
            choice.options.replaceConfirmed = true;
            // With kCancelAddsNothing a cancel discards the files, unless End below has already
            // turned it into kDone.
            m_layer = std::make_unique<CNewResultLayer>(document, std::move(choice),
                                                        CNewResultLayer::kCancelAddsNothing);
        } else {
            m_files = std::make_unique<CResultFiles>(path);
        }
    }
    bool Begin()
    {
        if (m_layer)
            return m_layer->Begin();
        // A files-only output is reserved here, and its failure is told.
        return !m_files || Told(m_files->Reserve(), *m_files);
    }
    std::string GetWritePath() const
    {
        return m_layer ? m_layer->GetWritePath() : m_files ? m_files->GetWritePath() : std::string();
    }
    // kept: what a cancel in the tracing wrote stays; a cancel before it
    // wrote nothing.
    bool End(EOperationEnd end, bool kept)
    {
        // For example, a cancel during tracing with kept true commits what was written, while a
        // cancel during the copy or topology discards it.
        if (end == EOperationEnd::kCancelled && kept)
            end = EOperationEnd::kDone;
        if (m_layer)
            return m_layer->End(end) != nullptr;
        if (!m_files)
            return true;
        // Anything but kDone discards the file and reports false.
        if (end != EOperationEnd::kDone) {
            m_files->Discard();
            return false;
        }
        return Told(m_files->Commit(), *m_files);
    }

private:
    std::unique_ptr<CNewResultLayer> m_layer;
    std::unique_ptr<CResultFiles> m_files;
};

// The street lines the layer's filter passes, each with its width, then
// (the street layer's own filter back) the frame layer's lines, area
// rings as closed lines, with width 0, into a new GDB line file of the
// street table's fields and the width field.
EOperationEnd CopyNetwork(CLayer& streets, CFilterKeeper& filter, CLayer* frame, const CStreetBlockChoice& choice,
                          const std::string& path)
{
    // Loaded under the filter MakeBlocks set; records gives each line's record in the street
    // table.
    CShapeArray lines;
    std::vector<int32_t> records;
    const bool loaded = LoadShapesIndexed(streets, lines, &records, nullptr) != 0;
    // The frame may be the street layer itself.
    filter.Restore();
    if (!loaded)
        return EOperationEnd::kFailed;
    CLayerReader reader;
    if (!reader.Open(streets.GetPath()))
        return EOperationEnd::kFailed;
    CFeatureSource& source = *reader.GetSource();
    CDbfTable& table = source.GetTable();
    std::vector<CDbfFieldInfo> fields;
    // Every field longer than 0 is copied, except one already named like the width field, which is
    // then added fresh as N(12,3).
    for (const CDbfFieldInfo& field : source.GetFieldInfos())
        if (field.length > 0 && !EqualsNoCase1257(field.name, kWidthField))
            fields.push_back(field);
    fields.push_back(CDbfFieldInfo().Set(kWidthField, 'N', 12, 3));
    // The empty entry ends the field list, since Create takes only a pointer.
    fields.push_back(CDbfFieldInfo().Set("", 0, 0, 0));
    // The width field is looked up only when widths come from a field; otherwise each street takes
    // choice.width.
    const int sourceWidth = choice.mode == 1 && table.IsOpen() ? table.FindField(choice.widthField) : -1;

    CGdbSource target;
    if (!target.Create(path, CFeatureSource::kLine, fields.data()))
        return EOperationEnd::kFailed;
    CDbfTable& out = target.GetTable();
    const int widthColumn = out.FindField(kWidthField);
    target.BeginWrites();
    std::string text;
    for (int i = 0; i < lines.GetSize(); ++i) {
        double width = choice.width;
        if (choice.mode == 1) {
            width = 0;
            // A record table that cannot be fetched fails the copy. In both modes it is fetched
            // before the attributes are copied.
            const CDbfTable* record = source.GetRecordTable(records[static_cast<size_t>(i)]);
            if (!record)
                return EOperationEnd::kFailed;
            if (sourceWidth >= 0) {
                // Up to 64 characters of the field text are converted by AtofC; with no width
                // field the width stays 0.
                record->GetFieldText(sourceWidth, text, 64);
                width = AtofC(text);
            }
        } else if (table.IsOpen() && !source.GetRecordTable(records[static_cast<size_t>(i)])) {
            return EOperationEnd::kFailed;
        }
        if (!target.AppendShape(*lines[i], false))
            return EOperationEnd::kFailed;
        if (table.IsOpen())
            source.CopyAttributesTo(out);
        // A width that is not finite or not above 0 is stored as 0, e.g. -2 or NaN gives 0.
        if (!out.SetFieldDouble(widthColumn, std::isfinite(width) && width > 0 ? width : 0) || !out.WriteRecord())
            return EOperationEnd::kFailed;
    }
    // A frame name that is not found gives a null frame, and then only streets are written.
    if (frame) {
        CShapeArray edges;
        if (!LoadShapesIndexed(*frame, edges, nullptr, nullptr))
            return EOperationEnd::kFailed;
        for (int i = 0; i < edges.GetSize(); ++i) {
            // Area rings are closed so their outlines join the network as closed lines of width 0.
            if (frame->GetType() == CLayer::kArea)
                edges[i]->CloseRings();
            if (!target.AppendShape(*edges[i], false) || !out.SetFieldDouble(widthColumn, 0) || !out.WriteRecord())
                return EOperationEnd::kFailed;
        }
    }
    // The block writes are ended before Close, and an error in either fails the copy.
    if (!target.EndWrites())
        return EOperationEnd::kFailed;
    target.Close();
    return target.GetError() == CFeatureSource::kNoError ? EOperationEnd::kDone : EOperationEnd::kFailed;
}

// Steps from the chosen streets to the blocks and street surfaces.
// traced: the tracing ran, so a cancel keeps what it wrote.
EOperationEnd MakeBlocks(CLayer& streets, CDrelDoc& document, const CStreetBlockChoice& choice,
                         CBlockOutput& blocks, CBlockOutput& surfaces, bool& traced)
{
    // traced is reset first, so an early return reports that nothing was traced.
    traced = false;
    // Two temporary layers with distinct bases: the copied network and its topology.
    CTemporaryLayer network(document, "~~~");
    CTemporaryLayer links(document, "~~~~");
    EOperationEnd end = EOperationEnd::kFailed;
    {
        // For example, a width field Plotis with no user filter gives Plotis > 0. A user filter is
        // kept as it is, and the zero widths it passes are written as 0.
        CFilterKeeper filter(streets);
        // Streets of no width of the chosen field take no part.
        if (choice.mode == 1 && streets.GetFilter().empty())
            streets.SetFilter(choice.widthField + " > 0");
        end = CopyNetwork(streets, filter, document.Layers().FindByName(choice.frameLayer), choice,
                          network.GetPath());
    }
    if (end != EOperationEnd::kDone)
        return end;
    CLayer networkLayer("~~~", network.GetPath(), CLayer::kLine);
    CTopologyOptions options;
    // Fields are copied into the links so each keeps its width; crossings are added, and
    // choice.tolerance is used.
    options.copyFields = 1;
    options.addCrossings = 1;
    options.tolerance = choice.tolerance;
    end = BuildTopology(networkLayer, document, links.GetPath(), options);
    // The copied network is no longer needed once its topology exists.
    network.Remove();
    if (end != EOperationEnd::kDone)
        return end;
    CStreetWidths widths;
    widths.field = kWidthField;
    document.GetMetresPerUnit(widths.mx, widths.my);
    // A non-positive or non-finite scale falls back to 1; NaN is caught because it fails > 0.
    if (!(widths.mx > 0) || !std::isfinite(widths.mx))
        widths.mx = 1;
    if (!(widths.my > 0) || !std::isfinite(widths.my))
        widths.my = 1;
    CLayer linkLayer("~~~~", links.GetPath(), CLayer::kLine);
    const std::string surfacePath = surfaces.GetWritePath();
    // Set before tracing, so a cancel inside BuildAreasFromLines keeps what it wrote.
    traced = true;
    // Blocks go to the blocks output's write path and surfaces to the surfaces output's path;
    // either may be empty.
    return BuildAreasFromLines(linkLayer, document, blocks.GetWritePath(), false, &surfacePath, &widths);
}

// The street layer's topology and its lanes into the map's folder, by
// the layer's "Tipas"; a filter that does not compile is told once and
// stops both.
void RegenerateStreetFiles(CLayer& streets, CDrelDoc& document)
{
    // Every filter set here is undone when the keeper ends, on every return.
    CFilterKeeper filter(streets);
    const std::string folder = document.GetMapDirectory();
    streets.SetFilter(kRegenerateFilter);
    {
        // The filter is tried once by opening the layer; if that fails, neither file is written.
        CLayerReader probe;
        if (!probe.OpenLayer(&streets))
            return;
    }
    // The topology file is named from the street layer's file title plus _topo.gdb, in the map's
    // folder.
    CResultFiles topology(folder + GetPathTitle(streets.GetPath()) + "_topo.gdb");
    if (!Told(topology.Reserve(), topology))
        return;
    CTopologyOptions options;
    options.copyFields = 1;
    options.addCrossings = 0;
    options.tolerance = kRegenerateTolerance;
    // Topology without added crossings, with tolerance 1; the file takes its name only when it was
    // built.
    if (BuildTopology(streets, document, topology.GetWritePath(), options) != EOperationEnd::kDone ||
        !Told(topology.Commit(), topology))
        return;

    streets.SetFilter(kLanesFilter);
    CLayerReader reader;
    if (!reader.OpenLayer(&streets))
        return;
    CResultFiles lanes(folder + kLanesFile);
    if (!Told(lanes.Reserve(), lanes))
        return;
    // The target is closed before Commit so the lanes file is complete when it takes its name; a
    // failed copy leaves it uncommitted.
    bool copied = false;
    {
        CGdbSource target;
        copied = target.CreateFrom(lanes.GetWritePath(), *reader.GetSource(), false);
        target.Close();
    }
    if (copied)
        Told(lanes.Commit(), lanes);
}

} // namespace

// A fresh choice filled with the remembered width field, frame layer and tolerance.
CStreetBlockChoice CStreetBlockRules::Start()
{
    CStreetBlockChoice choice;
    choice.widthField = Remembered().widthField;
    choice.frameLayer = Remembered().frameLayer;
    choice.tolerance = Remembered().tolerance;
    return choice;
}

std::vector<std::string> CStreetBlockRules::WidthFields(const CDbfTable& table)
{
    std::vector<std::string> fields;
    for (int f = 0; f < table.GetFieldCount(); ++f) {
        // Only numeric N and F fields are offered as width fields.
        const char type = table.GetFieldType(f);
        if (type == 'N' || type == 'F')
            fields.push_back(table.GetFieldName(f));
    }
    return fields;
}

std::vector<std::string> CStreetBlockRules::FrameLayers(const CDrelDoc& document)
{
    std::vector<std::string> names;
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        const CLayer* layer = document.GetLayer(i);
        // Group layers are skipped; line and area layers qualify, in the document's order.
        if (!layer->HasFlag(CLayer::kGroup) && (layer->GetType() == CLayer::kLine || layer->GetType() == CLayer::kArea))
            names.push_back(layer->GetName());
    }
    return names;
}

int CStreetBlockRules::ProposedField(const std::vector<std::string>& fields)
{
    return FindNoCase(fields, Remembered().widthField);
}

int CStreetBlockRules::ProposedFrame(const std::vector<std::string>& layers)
{
    return FindNoCase(layers, Remembered().frameLayer);
}

bool CStreetBlockRules::Accept(const CDrelDoc& document, CStreetBlockChoice& choice, int& focus)
{
    // Mode 0 needs a positive finite width, and mode 1 needs a field name; focus names the control
    // to return to.
    if (choice.mode == 0 ? !(choice.width > 0) || !std::isfinite(choice.width) : choice.widthField.empty()) {
        AppMessageBox(kNoStreetWidth, MB_OK | MB_ICONWARNING);
        focus = choice.mode == 0 ? kWidth : kWidthField;
        return false;
    }
    const std::pair<const std::string*, int> names[] = {{&choice.blockName, kBlockName},
                                                         {&choice.streetName, kStreetName}};
    // A non-empty name already used by a layer is refused; the regeneration placeholders pass
    // unless a layer bears them.
    for (const auto& [name, control] : names)
        if (!name->empty() && document.Layers().FindByName(*name)) {
            AppMessageBox(kLayerNameTaken, MB_OK | MB_ICONWARNING);
            focus = control;
            return false;
        }
    const std::pair<std::string*, int> files[] = {{&choice.blockPath, kBlockFile}, {&choice.streetPath, kStreetFile}};
    // Paths are made absolute against the map's folder and written back into the choice; an
    // existing file needs Yes to go on.
    for (const auto& [path, control] : files) {
        if (path->empty())
            continue;
        *path = MakeAbsolutePath(*path, document.GetMapDirectory());
        if (FileExists(*path) && AppMessageBox(kReplaceFile, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            focus = control;
            return false;
        }
    }
    // Remembered only after every check passes: the width field only in mode 1, and the tolerance
    // only within 0 to kMaxTolerance.
    if (choice.mode == 1)
        Remembered().widthField = choice.widthField;
    Remembered().frameLayer = choice.frameLayer;
    if (choice.tolerance >= 0 && choice.tolerance <= kMaxTolerance)
        Remembered().tolerance = choice.tolerance;
    return true;
}

int BuildStreetBlocks(CLayer& streets, CDrelDoc& document, bool regenerate)
{
    // Only a plain line layer of one file is taken. Opening it is tried once, so an unreadable
    // layer stops before the dialog.
    if (streets.HasFlag(CLayer::kGroup) || streets.HasFlag(CLayer::kManyFiles) ||
        streets.GetType() != CLayer::kLine)
        return 0;
    {
        CLayerReader probe;
        if (!probe.OpenLayer(&streets))
            return 0;
    }
    CStreetBlockChoice choice = CStreetBlockRules::Start();
    // Regenerating uses placeholder names and suggests no paths, so the dialog alone decides where
    // outputs go.
    if (regenerate) {
        choice.blockName = "<None1>";
        choice.streetName = "<None2>";
    } else {
        document.SuggestNewLayerNames(choice.blockName, choice.blockPath, "Kvartalai");
        document.SuggestNewLayerNames(choice.streetName, choice.streetPath, "Gatvesp");
    }
    if (!GeoprocDialogs().AskStreetBlocks(document, streets, choice))
        return 0;

    // With no path for either output the tracing is skipped; a regeneration then still writes the
    // topology and lanes files.
    if (!choice.blockPath.empty() || !choice.streetPath.empty()) {
        // Regenerating writes plain files; otherwise the outputs become new layers.
        CBlockOutput blocks(document, choice.blockName, choice.blockPath, !regenerate);
        CBlockOutput surfaces(document, choice.streetName, choice.streetPath, !regenerate);
        if (!blocks.Begin() || !surfaces.Begin())
            return 0;
        bool traced = false;
        const EOperationEnd end = MakeBlocks(streets, document, choice, blocks, surfaces, traced);
        // The later one's message counter goes first.
        const bool surfacesKept = surfaces.End(end, traced);
        const bool blocksKept = blocks.End(end, traced);
        // Any failure or cancel returns 0, but only after both outputs have been ended.
        if (end != EOperationEnd::kDone || !blocksKept || !surfacesKept)
            return 0;
    }
    // Reached only when the outputs succeeded or were not asked for; failures here are told and do
    // not change the result 1.
    if (regenerate)
        RegenerateStreetFiles(streets, document);
    document.UpdateAllViews(kHintAll);
    return 1;
}
