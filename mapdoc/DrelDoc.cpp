/*
 * Keeps a map document: the map file's layer list, the settings file beside it, bookmarks,
 * coordinate converters and measures. Opening reads the layer list first, then the settings.
 * Saving writes both files beside themselves and puts them in place through a file replacement, so
 * the pair changes together. Groups live in the flat layer list as entries followed by their
 * members, with each group storing only a member count; SpanAt and ParentIndexOf rebuild the tree
 * from those counts, and every add, move and remove keeps them consistent. Changes reach the views
 * as packed hints through UpdateAllViews, and the application around the document is reached only
 * through DocumentHost().
 */
#include "mapdoc/DrelDoc.h"

#include "core/FileUtil.h"
#include "core/MapGeometry.h"
#include "core/Shape.h"
#include "layers/DtmLayer.h"
#include "layers/FeatureSource.h"
#include "layers/LayerReader.h"
#include "layers/Sublayer.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/LayerDataAccess.h"
#include "mapdoc/MapUnitsConverter.h"
#include "mapdoc/PlacemarkRecord.h"
#include "mapdoc/SearchDialogs.h"
#include "platform/Codepage.h"
#include "platform/FileReplacement.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "render/GeoRaster.h"
#include "render/SymbolLibrary.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// Message identifiers handed to the message boxes below.
constexpr int kOutOfMemory = 1005;
constexpr int kLayerNotFound = 1006;
constexpr int kCannotOpenFile = 1007;
constexpr int kAddressesLayerNotSet = 1009;
constexpr int kStreetsLayerNotSet = 1010;
constexpr int kRoutesLayerNotSet = 1011;
constexpr int kAddressesNotPoints = 1015;
constexpr int kStreetsNotLines = 1016;
constexpr int kRoutesNotLines = 1017;
constexpr int kReadError = 1028;
constexpr int kReadOnlyFile = 1044;
constexpr int kBadFileFormat = 1030;
constexpr int kWriteError = 1045;
constexpr int kLayerBeingEdited = 1056;
constexpr int kCloseAttributeTable = 1087;
constexpr int kFileOfALayer = 1144;
constexpr int kFileOfAMap = 1145;
constexpr int kFolderRefusesFiles = 1146;

// ReadSettings probes Bookmark0 through Bookmark99 and no further.
constexpr int kBookmarkSlots = 100;
// Length caps passed to CIniFile::GetString for the text, limits and bookmark keys.
constexpr size_t kTextCap = 80;
constexpr size_t kLimitsCap = 90;
constexpr size_t kBookmarkCap = 100;

// The text keys of the layers the map names, in the settings file's order.
struct TextKey {
    // A settings-file section and key, and the CMapSettings string it fills; ReadSettings and
    // WriteSettings both walk one table, so the two cannot disagree on keys.
    const char* section;
    const char* key;
    std::string CMapSettings::*member;
};
constexpr TextKey kLayerKeys[] = {
    {"Routes", "Layer", &CMapSettings::routesLayer},
    {"Routes", "FromNodeField", &CMapSettings::fromNodeField},
    {"Routes", "ToNodeField", &CMapSettings::toNodeField},
    {"Routes", "ArcLengthField", &CMapSettings::arcLengthField},
    {"Routes", "DirMaskField", &CMapSettings::dirMaskField},
    {"Routes", "WeightField", &CMapSettings::weightField},
    {"Routes", "SignificanceField", &CMapSettings::significanceField},
    {"Streets", "Layer", &CMapSettings::streetsLayer},
    {"Streets", "StreetNameField", &CMapSettings::streetNameField},
    {"Streets", "CodeField", &CMapSettings::codeField},
    {"Streets", "CityNameField", &CMapSettings::cityNameField},
    {"Addresses", "Layer", &CMapSettings::addressesLayer},
    {"Addresses", "StreetCodeField", &CMapSettings::streetCodeField},
    {"Addresses", "NumField", &CMapSettings::numField},
    {"Addresses", "LetterField", &CMapSettings::letterField},
    {"Addresses", "StreetCodeField2", &CMapSettings::streetCodeField2},
    {"Addresses", "NumField2", &CMapSettings::numField2},
    {"Addresses", "LetterField2", &CMapSettings::letterField2},
    {"Placemarks", "Layer", &CMapSettings::placemarksLayer},
};

// Reads up to count integers the way "%d %d ..." does; the number read.
int ScanInts(std::string_view text, int* out, int count)
{
    // A scan stops at the first token without digits and leaves the remaining out slots alone. For
    // example, "12 -3 x" fills two slots and returns 2, and a lone "-" ends the scan. Callers
    // therefore prefill out with their defaults.
    size_t pos = 0;
    int n = 0;
    while (n < count) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        const size_t start = pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const size_t digits = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == digits)
            break;
        out[n++] = AtoiC(text.substr(start, pos - start));
    }
    return n;
}

// The empty extent is written as +-1.79769313486232e+308, one step beyond
// the largest double: read back it overflows to infinity, which stands for
// the largest double again.
double FromStoredReal(double value)
{
    // Either sign of infinity is mapped back, so the stored empty extent reads as the reversed
    // DBL_MAX rectangle again.
    if (std::isinf(value))
        return value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

// Bookmark extents are kept as the raw bytes of four doubles and copied back with memcpy, which
// holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "extents are stored as little-endian doubles");
constexpr size_t kRectBytes = 4 * sizeof(double);

// An extent that can take part in the map's: neither empty nor the unbounded one of unread data.
bool IsUsableExtent(const CMapRect& r)
{
    // Layers whose data could not be read report kUnboundedExtent; letting it in would swallow
    // every other extent.
    return r.IsValid() && r.IsFinite() && r != CLayer::kUnboundedExtent;
}

bool IsGroup(const CLayer* entry)
{
    return entry && entry->HasFlag(CLayer::kGroup);
}

// The whole file; exists is false for a missing file, which is no error.
bool ReadFileBytes(const std::string& path, std::string& bytes, bool& exists)
{
    // A missing file or folder (ENOENT, ENOTDIR) returns true with exists false and bytes
    // untouched; any other open error returns false.
    int error = 0;
    auto stream = CFileStream::Open(path, FileMode::Read, &error);
    exists = stream != nullptr;
    if (!stream)
        return error == ENOENT || error == ENOTDIR;
    const int64_t size = stream->Size();
    if (size < 0)
        return false;
    try {
        // A size too large to allocate fails the read instead of throwing out of the save.
        bytes.assign(static_cast<size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    return stream->ReadExact(bytes.data(), bytes.size());
}

// Where a file of the map is written before the pair is put in place:
// beside the file a write to it reaches, by a name of the replacement's
// own that a change rolled back takes away with it.
std::string WorkFileOf(const std::string& path)
{
    // If the path resolves to itself, "/m/a.ini" in process 4321 gives "/m/a.ini.~4321_new0".
    // Including the process id keeps two running copies of the program from sharing a work file.
    return FromNativePath(ResolveWriteTarget(path) + ".~" + std::to_string(::getpid()) + "_new0");
}

std::string FolderOfWriteTarget(const std::string& path)
{
    const std::string native = ResolveWriteTarget(path);
    // Everything up to and including the last '/'. A target without a slash gives npos + 1, which
    // is 0, and so an empty folder.
    return native.substr(0, native.find_last_of('/') + 1);
}

} // namespace

// The extension hook runs last, so it sees a document whose admin search and buffer-zone commands
// are already set up.
CDrelDoc::CDrelDoc()
{
    // Raster layers of the map take their extents from their pictures.
    InstallGeoRasters();
    m_adminSearch = DocumentHost().CreateAdminSearchSettings(*this);
    m_bufferZones.RegisterCommands(*this);
    ExtensionOnNewDocument(this);
}

// Layers are detached from the end, so no index shifts. Each one is handed to the host, which
// decides whether it lives on.
CDrelDoc::~CDrelDoc()
{
    // A table window still bound to a layer keeps what its table borrows.
    while (!m_layers.IsEmpty())
        DocumentHost().LayerRemoved(m_layers.Detach(m_layers.GetSize() - 1));
    DocumentHost().OnDocumentDestroyed(*this);
}

std::string CDrelDoc::GetSettingsFilePath(const std::string& mapPath)
{
    return MakePathWithExtension(mapPath, ".ini");
}

// ------------------------------------------------------------ open, save, close

bool CDrelDoc::OnOpenDocument(const std::string& givenPath)
{
    // Paths in the map are relative to its folder, whatever the current one.
    const std::string path = MakeFullPath(givenPath);
    // A false return and each kind of exception get their own message. The path is recorded only
    // after the layer list has read.
    try {
        if (!m_layers.ReadMapFile(path)) {
            AppMessageBoxArg(kCannotOpenFile, path);
            return false;
        }
    } catch (const CArchiveException&) {
        AppMessageBox(kBadFileFormat);
        return false;
    } catch (const std::bad_alloc&) {
        AppMessageBox(kOutOfMemory);
        return false;
    } catch (const std::exception&) {
        AppMessageBox(kBadFileFormat);
        return false;
    }
    // Recorded before the settings are read, so everything from here on sees the map's folder.
    m_pathName = path;

    const std::string iniPath = GetSettingsFilePath(path);
    CIniFile ini(iniPath);
    if (!ini.Load())
        ini = CIniFile(); // unreadable: every setting keeps its default
    // Applied before the extension hook and the toolbar boxes, which read the units, the layer
    // names and the bookmarks from the settings.
    ReadSettings(ini);

    ExtensionOnOpenDocument(this, path);
    FillCityStreetCombos(false);
    if (m_adminSearch) {
        m_adminSearch->Load(iniPath);
        // The counties are filled only when the window has a bar to show them in.
        if (DocumentHost().HasAdminSearchBar())
            m_adminSearch->FillCounties(*this);
    }
    FillBookmarkCombo();
    // The freshly opened map starts unmodified, whatever the steps above marked.
    SetModifiedFlag(false);
    return true;
}

bool CDrelDoc::OnSaveDocument(const std::string& givenPath)
{
    // Both checks below cover the map file and its settings file alike, so neither is replaced
    // alone.
    const std::string path = MakeFullPath(givenPath);
    const std::string iniPath = GetSettingsFilePath(path);
    // A protected map is not replaced, as protected layers are not written.
    for (const std::string& file : {path, iniPath})
        if (PathExists(file) && IsFileReadOnly(file)) {
            AppMessageBox(kReadOnlyFile, MB_OK | MB_ICONWARNING);
            return false;
        }
    // Both are written beside themselves and renamed in, so a kill or a
    // full disk midway leaves the old map whole; written in place they
    // would be torn. A folder that takes no new file gets no save, and
    // the user hears why.
    for (const std::string& file : {path, iniPath}) {
        // A non-empty result names the folder that refuses new files. Nothing has been written at
        // this point.
        const std::string folder = FolderRefusingNewFiles(file);
        if (!folder.empty()) {
            AppMessageBox(LoadStringArgs(kFolderRefusesFiles, path, FromNativePath(folder)), MB_OK | MB_ICONWARNING,
                          kFolderRefusesFiles);
            return false;
        }
    }
    // Kept to be put back should the map file fail, so the pair stays as it was.
    std::string oldIni;
    bool hadIni = false;
    // A missing settings file is fine: hadIni comes back false, oldIni stays empty, and the new
    // file starts blank.
    if (!ReadFileBytes(iniPath, oldIni, hadIni)) {
        // Writing over a settings file that cannot be read would lose its other keys.
        AppMessageBox(kReadError);
        return false;
    }
    // The pair is written beside itself and put in place as one change: a
    // kill at any step leaves both old or both new, never the newer units,
    // limits and bookmarks beside the older layer list.
    const std::string newIni = WorkFileOf(iniPath), newMap = WorkFileOf(path);
    // The work file starts as a copy of the old settings text, so keys this document does not
    // write survive, and WriteSettings then overwrites its own keys.
    CIniFile ini(newIni);
    ini.LoadFromText(oldIni);
    WriteSettings(ini);
    bool written = ini.Save();
    // The admin-search keys go into the same work file, so they are committed with the rest.
    if (written && m_adminSearch && DocumentHost().HasAdminSearchBar())
        m_adminSearch->Save(newIni);
    ExtensionOnSaveDocument(this, path);
    // The && chain stops at the first failing step. TakeOwnerAndModeOf gives each work file the
    // owner and mode of the file it will replace, before anything is renamed.
    written = written && m_layers.WriteMapFile(path, newMap) && TakeOwnerAndModeOf(iniPath, ResolvePath(newIni)) &&
              TakeOwnerAndModeOf(path, ResolvePath(newMap));
    // Files of two folders (a map reached through a link) cannot change as one.
    CFileReplacement change, mapChange;
    // When a link sends the two files to different folders, each gets its own replacement and
    // commit.
    const bool apart = FolderOfWriteTarget(iniPath) != FolderOfWriteTarget(path);
    change.Replace(newIni, iniPath);
    (apart ? mapChange : change).Replace(newMap, path);
    const CFileReplacement* failed = nullptr;
    // The settings change, which holds both files unless they are apart, commits first; the map's
    // own change commits only after it succeeds.
    if (written && !change.Commit())
        failed = &change;
    else if (written && apart && !mapChange.Commit())
        failed = &mapChange;
    // On any failure both replacements are discarded. The general write error appears only when
    // the failing commit has not already shown its own message.
    if (!written || failed) {
        change.Discard();
        mapChange.Discard();
        if (!failed || !failed->FailureTold())
            AppMessageBox(kWriteError);
        return false;
    }
    // The path and the clean state change only after a successful commit.
    m_pathName = path;
    SetModifiedFlag(false);
    return true;
}

void CDrelDoc::OnCloseDocument()
{
    DocumentHost().CloseTableDocuments(*this);
}

// The tools are asked first, so an editing tool can save its objects before the document-save
// question. A false from either step cancels the close.
bool CDrelDoc::SaveModified()
{
    if (!DocumentHost().CanLeaveTools(*this))
        return false;
    return DocumentHost().SaveModifiedDocument(*this);
}

// ------------------------------------------------------------ settings file

double ParseOptimScale(std::string_view text)
{
    // A scale that is no positive number would leave the views nothing to zoom to.
    const double scale = AtofC(text);
    // Text that is not a number reads as 0, so "abc", "-5" and "inf" all give 10000.
    return std::isfinite(scale) && scale > 0 ? scale : 10000;
}

void CDrelDoc::ReadSettings(const CIniFile& ini)
{
    CMapSettings& s = m_settings;
    s.name = ini.GetString("Map", "Name", "", kTextCap);
    // Each default is the current member value, so a missing key leaves the setting as it was.
    s.autoLoad = ini.GetInt("Map", "AutoLoad", s.autoLoad);
    s.autoRecalcMapExtent = ini.GetInt("Map", "AutoRecalcMapExtent", s.autoRecalcMapExtent);
    s.mapUnits = ini.GetInt("Map", "MapUnits", s.mapUnits);
    // Degrees always use system 0. For other units, a missing CS (-1) or a non-positive one
    // becomes 1, and any other value is kept.
    const int cs = ini.GetInt("Map", "CS", -1);
    SetCoordSystem(s.mapUnits == kUnitsDegrees ? 0 : (cs <= 0 ? 1 : cs));

    double limits[4];
    // The limits are replaced only when all four numbers parse; otherwise the previous extent
    // stays.
    if (ScanRealsC(ini.GetString("Map", "Limits", "", kLimitsCap), limits, 4) == 4)
        s.limits = CMapRect(FromStoredReal(limits[0]), FromStoredReal(limits[1]), FromStoredReal(limits[2]),
                            FromStoredReal(limits[3]));
    // Must follow both the units and the limits, since the per-degree scale is taken at the centre
    // of the limits.
    ComputeMetresPerDegree();

    // Cleared first, so reading the settings again does not duplicate bookmarks.
    m_bookmarkNames.clear();
    m_bookmarkExtents.clear();
    // A slot missing its name, or whose extent is absent or not exactly 32 bytes, is skipped. The
    // remaining bookmarks are packed in slot order, so gaps in the file close up.
    for (int n = 0; n < kBookmarkSlots; ++n) {
        std::string name = ini.GetString("Bookmarks", FormatC("Bookmark%d", n), "", kBookmarkCap);
        unsigned char bytes[kRectBytes];
        if (name.empty() || !ini.GetStruct("Bookmarks", FormatC("Extent%d", n), bytes, sizeof bytes))
            continue;
        double v[4];
        std::memcpy(v, bytes, sizeof v);
        const CMapRect extent(v[0], v[1], v[2], v[3]);
        // The views cannot zoom to a place that is not a number.
        if (extent.IsFinite())
            AddBookmark(name, extent);
    }

    s.optimScale = ParseOptimScale(ini.GetString("Map", "OptimScale", "10000", kTextCap));
    s.legendAutoUpdate = ini.GetInt("Legend", "AutoUpdate", 1);
    s.legendType = ini.GetInt("Legend", "Type", 1);
    for (const TextKey& key : kLayerKeys)
        s.*key.member = ini.GetString(key.section, key.key, "", kTextCap);
    s.scaleBarShow = ini.GetInt("ScaleBar", "Show", 0);
    // Prefilled with the current values, because ScanInts overwrites only what it reads. "10 20"
    // changes only the two offsets.
    int pos[4] = {s.scaleBarOffsetX, s.scaleBarOffsetY, s.scaleBarFromLeft, s.scaleBarFromTop};
    ScanInts(ini.GetString("ScaleBar", "Pos", "", kTextCap), pos, 4);
    s.scaleBarOffsetX = pos[0];
    s.scaleBarOffsetY = pos[1];
    s.scaleBarFromLeft = pos[2];
    s.scaleBarFromTop = pos[3];
}

void CDrelDoc::WriteSettings(CIniFile& ini) const
{
    const CMapSettings& s = m_settings;
    ini.SetString("Map", "Name", s.name);
    ini.SetInt("Map", "MapUnits", s.mapUnits);
    // The coordinate system in use is written, not a settings field, so a system from the file
    // survives a round trip.
    ini.SetInt("Map", "CS", m_coordSystem);
    ini.SetInt("Map", "AutoRecalcMapExtent", s.autoRecalcMapExtent);
    ini.SetInt("Map", "AutoLoad", s.autoLoad);
    // %.15g prints DBL_MAX as 1.79769313486232e+308, which overflows on reading; FromStoredReal
    // turns it back.
    ini.SetString("Map", "Limits",
                  FormatC("%.15g %.15g %.15g %.15g", s.limits.left, s.limits.top, s.limits.right, s.limits.bottom));
    ini.SetString("Map", "OptimScale", FormatC("%.15g", s.optimScale));
    ini.SetString("Legend", "AutoUpdate", FormatC("%1d", s.legendAutoUpdate));
    ini.SetString("Legend", "Type", FormatC("%1d", s.legendType));
    for (const TextKey& key : kLayerKeys)
        ini.SetString(key.section, key.key, s.*key.member);

    // The work file holds the old text, so slots from a longer earlier list would otherwise
    // survive beside the new ones.
    ini.DeleteSection("Bookmarks");
    // The slots are renumbered from 0 in list order.
    for (size_t n = 0; n < m_bookmarkNames.size(); ++n) {
        const CMapRect& r = m_bookmarkExtents[n];
        const double v[4] = {r.left, r.top, r.right, r.bottom};
        ini.SetString("Bookmarks", FormatC("Bookmark%zu", n), m_bookmarkNames[n]);
        ini.SetStruct("Bookmarks", FormatC("Extent%zu", n), v, kRectBytes);
    }

    ini.SetString("ScaleBar", "Show", FormatC("%d", s.scaleBarShow));
    ini.SetString("ScaleBar", "Pos", FormatC("%d %d %d %d", s.scaleBarOffsetX, s.scaleBarOffsetY,
                                             s.scaleBarFromLeft, s.scaleBarFromTop));
}

void CDrelDoc::ComputeMetresPerDegree()
{
    // Only degree maps need a scale; other units take UnitFactor in GetMetresPerUnit.
    if (m_settings.mapUnits != kUnitsDegrees)
        return;
    // An empty extent is reversed by the largest double: its centre is (0, 0).
    const CMapRect& r = m_settings.limits;
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;
    // The negated range test also catches NaN, so an unusable centre falls back to the defaults.
    if (!(cx >= -180 && cx <= 180 && cy >= -90 && cy <= 90)) {
        m_metresPerDegreeX = kDefaultMetresPerDegreeX;
        m_metresPerDegreeY = kDefaultMetresPerDegreeY;
        return;
    }
    // Each scale is the great-circle length of one degree centred on the map. A centre at (24, 56)
    // measures from longitude 23.5 to 24.5 along latitude 56, and from latitude 55.5 to 56.5 along
    // longitude 24.
    m_metresPerDegreeX = 1000 * GreatCircleDistanceKm(cx - 0.5, cy, cx + 0.5, cy);
    m_metresPerDegreeY = 1000 * GreatCircleDistanceKm(cx, cy - 0.5, cx, cy + 0.5);
}

// ------------------------------------------------------------ views

void CDrelDoc::AddObserver(IDocumentObserver* observer)
{
    // A null observer or one already listed is ignored, so each view is told once per update.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CDrelDoc::RemoveObserver(IDocumentObserver* observer)
{
    // Removes every copy; an observer that is not listed leaves the list as it was.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CDrelDoc::UpdateAllViews(uint32_t hint, const IDocumentObserver* sender)
{
    // A view may leave while it is told.
    const std::vector<IDocumentObserver*> observers = m_observers;
    // Each observer in the snapshot is told only if it is still registered when its turn comes.
    // The sender is skipped, and observers added during the loop wait for the next update.
    for (IDocumentObserver* observer : observers)
        if (observer != sender && std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->OnUpdate(*this, hint);
}

// ------------------------------------------------------------ layer list

int CDrelDoc::SpanAt(int index) const
{
    // Counts the entries after index that belong to the group at index, nested members included.
    // In [G(2), A, H(1), B, C], SpanAt(0) takes A, then H (which adds its one member), then B, and
    // returns 3, so C stands outside. Non-groups give 0.
    const CLayer* entry = GetLayer(index);
    if (!IsGroup(entry))
        return 0;
    // Member counts come from the map file: each entry takes one member
    // and a nested group adds its own, but never beyond the list.
    int64_t pending = std::max(entry->GetMemberCount(), 0);
    const int count = GetLayerCount();
    int next = index + 1;
    while (pending > 0 && next < count) {
        --pending;
        const CLayer* member = GetLayer(next);
        if (IsGroup(member))
            pending += std::max(member->GetMemberCount(), 0);
        ++next;
    }
    return next - index - 1;
}

int CDrelDoc::ParentIndexOf(int index) const
{
    int64_t counter = 0;
    // Walks back from the entry, tracking how many entries at the walked level are still owed to
    // an enclosing group. In [G(2), A, H(1), B, C], index 3 finds H at once. Index 4 never finds a
    // group with members to spare, so C has no parent and the result is -1.
    for (int k = std::min(index, GetLayerCount()) - 1; k >= 0; --k) {
        const CLayer* entry = GetLayer(k);
        const int64_t members = IsGroup(entry) ? entry->GetMemberCount() : 0;
        if (IsGroup(entry) && counter < members)
            return k;
        counter = counter - members + 1;
    }
    return -1;
}

int CDrelDoc::GetGroupSpan(const CLayer* entry) const
{
    return SpanAt(FindLayerIndex(entry));
}

CLayer* CDrelDoc::GetParentGroup(const CLayer* entry) const
{
    const int index = FindLayerIndex(entry);
    return index < 0 ? nullptr : GetLayer(ParentIndexOf(index));
}

bool CDrelDoc::MakeUniqueLayerName(std::string& name) const
{
    // Returns false and leaves the name alone when it is free. If "Roads" and "Roads (2)" are
    // taken, the name becomes "Roads (3)".
    if (!m_layers.FindByName(name))
        return false;
    for (int n = 2;; ++n) {
        std::string candidate = FormatC("%s (%1d)", name.c_str(), n);
        if (!m_layers.FindByName(candidate)) {
            name = std::move(candidate);
            return true;
        }
    }
}

int CDrelDoc::AddLayer(std::unique_ptr<CLayer> layer, bool notify)
{
    if (!layer)
        return -1;
    std::string name = layer->GetName();
    if (MakeUniqueLayerName(name))
        layer->SetName(name);
    // The flags are read now, because the layer is moved into the list below.
    const uint32_t flags = layer->GetFlags();

    int index;
    // With a group open in the legend, the layer goes after that group's last member and becomes
    // its last direct member. In [G(2), A, H(1), B, C] with G open, it lands at index 4, before C,
    // and G counts 3.
    CLayer* group = DocumentHost().GetOpenLegendGroup(*this);
    const int groupIndex = IsGroup(group) ? FindLayerIndex(group) : -1;
    if (groupIndex >= 0) {
        index = groupIndex + 1 + SpanAt(groupIndex);
        m_layers.InsertAt(index, std::move(layer));
        const int32_t members = std::max(group->GetMemberCount(), 0);
        group->SetMemberCount(members < INT32_MAX ? members + 1 : members);
        // The new member may be hidden while the group was all shown, so the group's state is
        // worked out again.
        UpdateGroupVisibility(group);
    } else {
        index = m_layers.Add(std::move(layer));
    }

    // Callers passing notify false do their own hinting; the document is not marked modified here
    // then.
    if (notify) {
        UpdateAllViews(MakeHint(index, kHintLayerAdded));
        if (flags & CLayer::kInOverview)
            UpdateAllViews(kHintOverview);
        if (flags & CLayer::kShown)
            UpdateAllViews(MakeHint(index, kHintRedraw));
        SetModifiedFlag();
    }
    return index;
}

bool CDrelDoc::InsertLayerAt(std::unique_ptr<CLayer> layer, int index)
{
    if (!layer)
        return false;
    std::string name = layer->GetName();
    if (MakeUniqueLayerName(name))
        layer->SetName(name);
    // Unlike AddLayer, this updates no group counts, tells no view and does not mark the document
    // modified.
    return m_layers.InsertAt(index, std::move(layer));
}

void CDrelDoc::MoveLayer(CLayer* entry, CLayer* target, bool after)
{
    const int from = FindLayerIndex(entry);
    if (from < 0)
        return;
    // An entry moves with its whole block, a group together with every member of its span.
    const int count = 1 + SpanAt(from);
    // The index in the present list before which the block is to stand.
    int before = GetLayerCount();
    if (target) {
        const int t = FindLayerIndex(target);
        if (t < 0)
            return;
        // With after set, the block goes behind the target's own block, not between the target and
        // its members.
        before = after ? t + 1 + SpanAt(t) : t;
    }
    // A block cannot move into itself.
    if (before > from && before < from + count)
        return;
    // Member counts are not changed here; MoveLayerIntoGroup adjusts them around its call. When
    // before lies past the block, removing the block first shifts it back by count. Moving A after
    // C in [G(2), A, H(1), B, C] gives before 5 and destination 4.
    m_layers.MoveItems(from, before > from ? before - count : before, count);
    SetModifiedFlag();
}

bool CDrelDoc::MoveLayerIntoGroup(CLayer* entry, CLayer* group)
{
    const int from = FindLayerIndex(entry);
    const int to = group ? FindLayerIndex(group) : -1;
    // A null group moves the entry to the end of the list, outside every group.
    if (from < 0 || (group && (to < 0 || !IsGroup(group))))
        return false;
    // A group cannot go into itself or into one of its own members.
    if (group && to >= from && to <= from + SpanAt(from))
        return false;
    // Taken before the move, since ParentIndexOf reads positions.
    CLayer* previousParent = GetLayer(ParentIndexOf(from));
    // Placed after the group's block; the count raised below then makes it the group's last
    // member. If the group is already the parent, +1 and -1 cancel and the entry only moves to the
    // end of the group.
    MoveLayer(entry, group, true);
    const auto addMembers = [](CLayer* counted, int delta) {
        if (!counted)
            return;
        const int64_t count = static_cast<int64_t>(std::max(counted->GetMemberCount(), 0)) + delta;
        // Counts are clamped to 0..INT32_MAX, so a count read bad from the file cannot wrap.
        counted->SetMemberCount(static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX)));
    };
    addMembers(group, 1);
    addMembers(previousParent, -1);
    UpdateGroupVisibility(group);
    // The group left behind may now be all shown or all hidden.
    UpdateGroupVisibility(previousParent);
    return true;
}

bool CDrelDoc::RemoveLayer(CLayer* entry, bool deleteFiles, bool withMembers, bool redraw)
{
    const int index = FindLayerIndex(entry);
    if (index < 0)
        return false;
    const bool group = IsGroup(entry);
    // Each member removal goes through this method too, so it gets its own hint, count update and
    // file deletion.
    if (group && withMembers) {
        // From the last member back, so every member still finds its parent.
        for (int i = index + SpanAt(index); i > index; --i)
            RemoveLayer(GetLayer(i), deleteFiles, withMembers, redraw);
    } else if (!group && deleteFiles) {
        // Only ungrouped data has files; a group removed with deleteFiles deletes nothing of its
        // own.
        LayerDataAccess().DeleteLayerFiles(*entry);
    }
    // Sent before the detach, while the index still names the leaving entry.
    UpdateAllViews(MakeHint(index, kHintLayerRemoving));

    // The parent is found before the detach, while the positions still describe the tree.
    const int parentIndex = ParentIndexOf(index);
    CLayer* parent = GetLayer(parentIndex);
    if (parent) {
        // A group removed without its members leaves them to its parent.
        int64_t members = static_cast<int64_t>(parent->GetMemberCount()) - 1;
        if (group)
            members += entry->GetMemberCount();
        parent->SetMemberCount(static_cast<int32_t>(std::clamp<int64_t>(members, 0, INT32_MAX)));
    }
    // The flags are read before the detach. The host may delete the layer, so entry must not be
    // used after the next line.
    const uint32_t flags = entry->GetFlags();
    DocumentHost().LayerRemoved(m_layers.Detach(index));
    UpdateGroupVisibility(parent);

    if (redraw) {
        if (flags & CLayer::kInOverview)
            UpdateAllViews(kHintOverview);
        if (flags & CLayer::kShown)
            UpdateAllViews(kHintRedraw);
    }
    SetModifiedFlag();
    return true;
}

bool CDrelDoc::CanRemoveLayer(const CLayer& layer, bool withMembers) const
{
    // A group that goes with its members takes every layer of its span along.
    std::vector<const CLayer*> going{&layer};
    // The whole span is collected, nested groups and their members included.
    if (const int index = FindLayerIndex(&layer); withMembers && index >= 0)
        for (int i = index + 1; i <= index + SpanAt(index); ++i)
            going.push_back(GetLayer(i));
    IDocumentHost& host = DocumentHost();
    const auto any = [&going](auto busy) { return std::any_of(going.begin(), going.end(), busy); };
    // When a table window keeps any of these layers the removal is refused anyway, so editing
    // tools are not asked to end and offer no save.
    const bool tableOpen = any([&host](const CLayer* entry) { return host.IsAttributeTableOpen(*entry); });
    // An edit ends (offering to save what it changed) only when nothing
    // else keeps the layer.
    if (!tableOpen)
        for (const CLayer* entry : going)
            if (host.IsLayerBeingEdited(*entry) && !host.LeaveLayerEdits(*entry))
                break;
    // Asked again after the tools were asked to leave: a tool that refused, or one never asked,
    // still blocks the removal.
    if (any([&host](const CLayer* entry) { return host.IsLayerBeingEdited(*entry); })) {
        AppMessageBox(kLayerBeingEdited);
        return false;
    }
    if (tableOpen) {
        AppMessageBox(kCloseAttributeTable);
        return false;
    }
    return true;
}

void CDrelDoc::SetLayerVisible(CLayer* entry, bool visible)
{
    const int index = FindLayerIndex(entry);
    if (index < 0)
        return;
    entry->SetFlag(CLayer::kShown, visible);
    // A group pushes the state to every entry of its span, nested groups included, clearing their
    // partial flags and hinting each one.
    if (IsGroup(entry)) {
        entry->SetFlag(CLayer::kPartlyVisibleGroup, false);
        const int span = SpanAt(index);
        for (int i = index + 1; i <= index + span; ++i) {
            CLayer* member = GetLayer(i);
            member->SetFlag(CLayer::kShown, visible);
            member->SetFlag(CLayer::kPartlyVisibleGroup, false);
            UpdateAllViews(MakeHint(i, kHintVisibility));
        }
    }
    // The enclosing groups may now be all shown, partly shown or hidden.
    UpdateGroupVisibility(GetLayer(ParentIndexOf(index)));
    UpdateAllViews(MakeHint(index, kHintVisibility));
    // With legend auto-update on, a full redraw follows the visibility hints.
    if (m_settings.legendAutoUpdate)
        UpdateAllViews(kHintRedraw);
    SetModifiedFlag();
}

int CDrelDoc::UpdateGroupVisibility(CLayer* group)
{
    int index = IsGroup(group) ? FindLayerIndex(group) : -1;
    if (index < 0)
        return -1;
    int first = -1;
    // Climbs from the given group through each enclosing group up to the top level, since a change
    // below can change every ancestor's state.
    for (bool given = true; index >= 0; given = false, index = ParentIndexOf(index)) {
        CLayer* entry = GetLayer(index);
        const int span = SpanAt(index);
        int shown = 0;
        for (int i = index + 1; i <= index + span; ++i)
            shown += GetLayer(i)->HasFlag(CLayer::kShown) ? 1 : 0;
        // The state is -1 for an empty group, 1 when every span entry is shown, 2 when some are,
        // and 0 when none are. With 3 members and 2 shown, the state is 2, and the group gets both
        // the shown and the partly-visible flags.
        const int state = span == 0 ? -1 : shown == span ? 1 : shown > 0 ? 2 : 0;
        const int before =
            entry->HasFlag(CLayer::kPartlyVisibleGroup) ? 2 : (entry->HasFlag(CLayer::kShown) ? 1 : 0);
        // An empty group keeps its shown flag but loses the partial one. Its state -1 never equals
        // the previous state, so it is always hinted.
        if (state >= 0)
            entry->SetFlag(CLayer::kShown, state != 0);
        entry->SetFlag(CLayer::kPartlyVisibleGroup, state == 2);
        if (before != state)
            UpdateAllViews(MakeHint(index, kHintVisibility));
        if (given)
            first = state;
    }
    // The state of the group passed in, not of its ancestors; -1 also when the group is not in the
    // list.
    return first;
}

bool CDrelDoc::PassesLegendType(const CLayer& layer) const
{
    // Type 1 keeps working layers, type 2 working layers that are shown, and any other type keeps
    // every layer.
    switch (m_settings.legendType) {
    case 1:
        return layer.HasFlag(CLayer::kWorking);
    case 2:
        return layer.HasFlag(CLayer::kWorking) && layer.HasFlag(CLayer::kShown);
    default:
        return true;
    }
}

bool CDrelDoc::IsLayerShownInLegend(const CLayer* layer, bool withGroups) const
{
    if (!layer || !PassesLegendType(*layer))
        return false;
    if (withGroups) {
        // A layer also drops out of the legend when any enclosing group fails the test.
        for (int index = ParentIndexOf(FindLayerIndex(layer)); index >= 0; index = ParentIndexOf(index))
            if (!PassesLegendType(*GetLayer(index)))
                return false;
    }
    return true;
}

bool CDrelDoc::GetLayersExtent(CMapRect& extent)
{
    extent.SetEmpty();
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        if (IsGroup(layer))
            continue;
        CMapRect own = layer->GetExtent();
        // A stored extent is not trusted when it is invalid or unbounded, or when the layer has
        // many files; the extent is then computed from the data.
        if (!own.IsValid() || own == CLayer::kUnboundedExtent || layer->HasFlag(CLayer::kManyFiles)) {
            CMapRect computed;
            if (LayerDataAccess().ComputeLayerExtent(*layer, computed, GetGeoToMapConverter())) {
                // Computed extents are kept on the layer unless the layer keeps none of its own; a
                // failed computation leaves own as it was.
                if (!layer->KeepsNoExtent())
                    layer->SetExtent(computed);
                own = computed;
            }
        }
        if (IsUsableExtent(own))
            extent.UnionRect(extent, own);
    }
    // False when no layer gave a usable extent.
    return extent.IsValid();
}

namespace {

// Folder and title: the files of one layer's data share it.
std::string DataStem(const std::string& path)
{
    return GetPathFolder(path) + GetPathTitle(path);
}

bool HoldsDataOf(const CLayer& layer, const std::string& stem)
{
    // Groups have no data and never match. Otherwise the layer's path and each of its file entries
    // are compared by stem, ignoring case.
    if (layer.HasFlag(CLayer::kGroup))
        return false;
    if (!layer.GetPath().empty() && EqualPathsNoCase(DataStem(layer.GetPath()), stem))
        return true;
    return std::any_of(layer.Files().begin(), layer.Files().end(), [&](const CLayerFileEntry& file) {
        return !file.path.empty() && EqualPathsNoCase(DataStem(file.path), stem);
    });
}

} // namespace

bool CDrelDoc::CheckNewLayerPath(const std::string& path) const
{
    // The default host lists no maps, so this document is added and its own map always gets
    // checked.
    std::vector<CDrelDoc*> maps = DocumentHost().GetOpenMaps();
    if (std::find(maps.begin(), maps.end(), this) == maps.end())
        maps.push_back(const_cast<CDrelDoc*>(this));
    const std::string stem = DataStem(path);
    // Said as it is: the file is not merely there, the open map uses it.
    for (const CDrelDoc* map : maps) {
        const std::string& own = map->GetPathName();
        // Refuses the path of any open map or of that map's settings file.
        if (!own.empty() && (EqualPathsNoCase(path, own) || EqualPathsNoCase(path, GetSettingsFilePath(own)))) {
            AppMessageBoxArg(kFileOfAMap, path, MB_OK | MB_ICONWARNING);
            return false;
        }
        for (int i = 0; i < map->GetLayerCount(); ++i) {
            const CLayer& layer = *map->GetLayer(i);
            // A path sharing a stem with any layer's data is refused, so roads.dbf is refused
            // while roads.shp of the same folder is a layer.
            if (HoldsDataOf(layer, stem)) {
                AppMessageBox(LoadStringArgs(kFileOfALayer, path, layer.GetName()), MB_OK | MB_ICONWARNING,
                              kFileOfALayer);
                return false;
            }
        }
    }
    return true;
}

std::string CDrelDoc::GetMapDirectory() const
{
    // A saved map gives its folder with the trailing separator.
    const size_t separator = m_pathName.find_last_of("\\/");
    if (separator != std::string::npos)
        return m_pathName.substr(0, separator + 1);
    std::string folder;
    // getcwd with a null buffer allocates the string, which is freed here. Without a current
    // folder the result is "/".
    if (char* cwd = ::getcwd(nullptr, 0)) {
        folder = FromNativePath(cwd);
        std::free(cwd);
    }
    if (folder.empty() || !IsPathSeparator(folder.back()))
        folder += '/';
    return folder;
}

void CDrelDoc::SuggestNewLayerNames(std::string& name, std::string& path, const std::string& base) const
{
    const std::string folder = GetMapDirectory();
    if (!base.empty()) {
        std::string stem = base;
        // The file stem counts up from the base (base, base_2, base_3, ...) until no file of that
        // stem exists with any extension. The layer name is made unique on its own, so name and
        // file stem can differ.
        for (int n = 2; FileExists(folder + stem + ".*"); ++n)
            stem = FormatC("%s_%1d", base.c_str(), n);
        name = base;
        MakeUniqueLayerName(name);
        path = folder + stem + ".gdb";
        return;
    }
    // Without a base, Layer1, Layer2 and so on are tried until one is free both as a layer name
    // and as a file stem.
    for (int n = 1;; ++n) {
        std::string stem = FormatC("Layer%1d", n);
        if (!m_layers.FindByName(stem) && !FileExists(folder + stem + ".*")) {
            name = stem;
            path = folder + stem + ".gdb";
            return;
        }
    }
}

CLayer* CDrelDoc::AddLayerFromFile(const std::string& path, int kind, const std::string& name)
{
    const std::string layerName = name.empty() ? GetPathTitle(path) : name;
    std::unique_ptr<CLayer> layer;
    ILayerDataAccess& data = LayerDataAccess();
    // Each branch reads the file's extent first and returns null on failure, before anything is
    // added.
    if (kind == kPictureFile || kind == kPictureFile2) {
        CMapRect extent;
        if (!data.ReadRasterExtent(path, extent))
            return nullptr;
        layer = std::make_unique<CLayer>(layerName, path, CLayer::kRaster);
        layer->SetExtent(extent);
    } else if (kind == kGridFile) {
        CMapRect extent;
        int cellKind = 0;
        if (!data.ReadGridInfo(path, extent, cellKind))
            return nullptr;
        auto dtm = std::make_unique<CDtmLayer>(layerName, path);
        // Cell kind 3 sets the field-strength flag on the grid layer.
        dtm->SetFlag(CLayer::kFieldStrength, cellKind == 3);
        dtm->SetDefaultClasses();
        if (dtm->AddFile(path, &extent) < 0)
            return nullptr;
        dtm->SetExtent(extent);
        layer = std::move(dtm);
    } else {
        CVectorFileInfo info;
        if (!data.ReadVectorFileInfo(path, info))
            return nullptr;
        // A track file is a track whatever its source calls its objects.
        if (!EqualsNoCase1257(GetPathExtension(path), "trk") &&
            (info.geometryKind < CLayer::kPoint || info.geometryKind > CLayer::kArea))
            return nullptr;
        layer = std::make_unique<CLayer>(layerName, path, info.geometryKind);
        layer->SetIdField(info.firstField);
        layer->SetExtent(info.extent);
    }
    // The pointer is kept before the move; the list owns the layer from here on.
    CLayer* added = layer.get();
    AddLayer(std::move(layer), true);
    GrowMapExtent(*added);
    return added;
}

bool CDrelDoc::GrowMapExtent(CLayer& layer)
{
    // Nothing grows unless the map recalculates its extent automatically.
    if (!m_settings.autoRecalcMapExtent)
        return false;
    CMapRect extent = layer.GetExtent();
    // A point table or a drawing keeps no extent: its objects give it.
    if (layer.KeepsNoExtent() && !LayerDataAccess().ComputeLayerExtent(layer, extent, GetGeoToMapConverter()))
        return false;
    if (!IsUsableExtent(extent))
        return false;
    CMapRect& limits = m_settings.limits;
    const CMapRect before = limits;
    // Invalid limits are replaced by the layer's extent. Otherwise they are joined: limits 0..10
    // by 0..10 and a layer 5..20 by 5..8 give 0..20 by 0..10.
    if (!limits.IsValid())
        limits = extent;
    else
        limits.UnionRect(limits, extent);
    // An extent already inside the limits changes nothing, so no rescale, modification or hint
    // follows.
    if (limits == before)
        return false;
    ComputeMetresPerDegree();
    SetModifiedFlag();
    UpdateAllViews(kHintOverview);
    return true;
}

// ------------------------------------------------------------ settings layers

CLayer* CDrelDoc::FindSettingsLayer(const std::string& name, int notSetMessage, int wrongTypeMessage,
                                    int type) const
{
    // The checks run in order: no name set, no such layer, then the wrong type, each with its own
    // message. The type must match exactly.
    if (name.empty()) {
        AppMessageBox(notSetMessage);
        return nullptr;
    }
    CLayer* layer = m_layers.FindByName(name);
    if (!layer) {
        AppMessageBoxArg(kLayerNotFound, name);
        return nullptr;
    }
    if (layer->GetType() != type) {
        AppMessageBox(wrongTypeMessage);
        return nullptr;
    }
    return layer;
}

CLayer* CDrelDoc::GetRoutesLayer() const
{
    return FindSettingsLayer(m_settings.routesLayer, kRoutesLayerNotSet, kRoutesNotLines, CLayer::kLine);
}

CLayer* CDrelDoc::GetStreetsLayer() const
{
    return FindSettingsLayer(m_settings.streetsLayer, kStreetsLayerNotSet, kStreetsNotLines, CLayer::kLine);
}

CLayer* CDrelDoc::GetAddressesLayer() const
{
    return FindSettingsLayer(m_settings.addressesLayer, kAddressesLayerNotSet, kAddressesNotPoints, CLayer::kPoint);
}

bool CDrelDoc::GetRouteSettings(CRouteSettings& settings) const
{
    settings.unitKind = m_settings.mapUnits != kUnitsDegrees ? 4 : 0;
    settings.layer = GetRoutesLayer();
    // Copies the CRouteFields part of the settings. A missing routes layer gives false, its
    // message already shown.
    static_cast<CRouteFields&>(settings) = m_settings;
    return settings.layer != nullptr;
}

// ------------------------------------------------------------ placemarks

namespace {

constexpr char kDefaultPlacemarksLayer[] = "My Placemarks";
constexpr char kPlacemarksFileBase[] = "MyWpt";

bool IsPlacemarkLayer(const CLayer* layer)
{
    return layer && layer->IsPointTable();
}

} // namespace

bool CDrelDoc::HasPlacemarksLayer() const
{
    // Looks only at the configured name; it neither falls back to the default layer nor creates
    // one.
    return IsPlacemarkLayer(m_layers.FindByName(m_settings.placemarksLayer));
}

CLayer* CDrelDoc::GetPlacemarksLayer()
{
    // The lookup order is the configured name, then the default name, then a new layer. A
    // configured layer that is not a point table fails the final check and gives null.
    CLayer* layer = m_settings.placemarksLayer.empty() ? nullptr : m_layers.FindByName(m_settings.placemarksLayer);
    if (!layer) {
        layer = m_layers.FindByName(kDefaultPlacemarksLayer);
        if (layer) {
            // A default-named layer of another kind yields null rather than a second layer beside
            // it.
            if (!IsPlacemarkLayer(layer))
                return nullptr;
            // The found default layer is written into the settings and the document marked, so the
            // choice is saved.
            m_settings.placemarksLayer = kDefaultPlacemarksLayer;
            SetModifiedFlag();
        }
    }
    if (!layer)
        layer = CreatePlacemarksLayer();
    return IsPlacemarkLayer(layer) ? layer : nullptr;
}

CLayer* CDrelDoc::CreatePlacemarksLayer()
{
    std::string path = GetMapDirectory() + kPlacemarksFileBase + ".dbf";
    // If MyWpt.dbf already exists, the suggestion gives stem MyWpt_2 or a later free one, with a
    // .gdb path whose extension is then switched to .dbf.
    if (FileExists(path)) {
        std::string name;
        SuggestNewLayerNames(name, path, kPlacemarksFileBase);
        path = MakePathWithExtension(path, ".dbf");
    }
    CDbfTable table;
    // The entry with an empty name ends the field list.
    const CDbfFieldInfo fields[] = {{"NAME", 'C', 30, 0},  {"DESCR", 'C', 100, 0}, {"LON", 'N', 13, 8},
                                    {"LAT", 'N', 13, 8},   {"SYMBOL", 'N', 8, 0},  {"", 0, 0, 0}};
    if (!table.Create(path, fields))
        return nullptr;
    // The table is closed before the layer refers to its file.
    table.Close();

    // A configured name that was not found is kept, so the new layer takes that name.
    if (m_settings.placemarksLayer.empty())
        m_settings.placemarksLayer = kDefaultPlacemarksLayer;
    auto layer = std::make_unique<CLayer>(m_settings.placemarksLayer, path, CLayer::kPoint);
    layer->SetIdField("NAME");
    // Each symbol of the library is a class of the SYMBOL field; other values get symbol 0.
    if (CSublayer* sublayer = layer->GetSublayer(0)) {
        sublayer->m_kind = CSublayer::kClassified;
        sublayer->m_classField = "SYMBOL";
        sublayer->m_classes.SetKind(true, true);
        CSymbolLibrary& symbols = SymbolLibrary();
        for (int i = 0, count = symbols.GetSymbolCount(); i < count; ++i) {
            const int symbol = symbols.GetSymbolId(i);
            if (CThemeNumberClass* c = sublayer->m_classes.InsertNumberClass(sublayer->m_classes.GetCount(),
                                                                            CLayer::kPoint, symbol)) {
                CPointStyle style = c->m_style.Point();
                style.kind = CPointStyle::kLibrary;
                style.symbol = static_cast<uint16_t>(symbol);
                c->m_style = CStyleRecord(style);
            }
        }
        if (CThemeClass* other = sublayer->m_classes.AddClass(CLayer::kPoint)) {
            CPointStyle style = other->m_style.Point();
            style.kind = CPointStyle::kLibrary;
            style.symbol = 0;
            other->m_style = CStyleRecord(style);
        }
    }
    CLayer* added = layer.get();
    // Notifying is left to the lines below. The new file holds no objects, so no overview or
    // redraw hint is needed, only the added one.
    const int index = AddLayer(std::move(layer), false);
    UpdateAllViews(MakeHint(index, kHintLayerAdded));
    // The new layer is part of the map now: it must not be lost for want of a save.
    SetModifiedFlag();
    return added;
}

bool CDrelDoc::AddPlacemark(const CMapPoint& point)
{
    CLayer* layer = GetPlacemarksLayer();
    // A layer reported read-only gets no placemark. AddPlacemark converts the point through the
    // map's converters, while AddPlacemarkAt stores it as given.
    return layer && !layer->CheckReadOnly() && AppendPlacemark(*layer, point, true);
}

bool CDrelDoc::AddPlacemarkAt(const CMapPoint& point)
{
    CLayer* layer = GetPlacemarksLayer();
    return layer && !layer->CheckReadOnly() && AppendPlacemark(*layer, point, false);
}

bool CDrelDoc::AppendPlacemark(CLayer& layer, const CMapPoint& point, bool transform)
{
    CLayerReader reader;
    if (!reader.Open(layer.GetPath()))
        return false;
    CFeatureSource& source = *reader.GetSource();
    // With transform set, the source reads through geo-to-map and writes through map-to-geo.
    if (transform) {
        source.SetReadConverter(GetGeoToMapConverter());
        source.SetWriteConverter(GetMapToGeoConverter());
    }
    if (!AppendPlacemarkRecord(source, point))
        return false;
    // The new record's number is kept so a cancelled edit can delete it.
    const int record = source.GetCurrentRecord();
    if (!SearchDialogs().EditPlacemark(source.GetTable(), layer)) {
        // A cancelled placemark leaves nothing behind.
        source.DeleteRecord(record);
        return false;
    }
    // Writes the record as edited in the dialog, then closes the layer's files before the redraw.
    source.GetTable().WriteRecord();
    reader.Close();
    UpdateAllViews(kHintRedraw);
    return true;
}

// ------------------------------------------------------------ saved places

void CDrelDoc::AddBookmark(const std::string& name, const CMapRect& extent)
{
    // The names and extents are parallel vectors that every method keeps at the same length.
    // Duplicate names are allowed.
    m_bookmarkNames.push_back(name);
    m_bookmarkExtents.push_back(extent);
}

bool CDrelDoc::FindBookmark(const std::string& name, CMapRect& extent) const
{
    // The first bookmark of that name wins.
    auto it = std::find(m_bookmarkNames.begin(), m_bookmarkNames.end(), name);
    if (it == m_bookmarkNames.end())
        return false;
    extent = m_bookmarkExtents[static_cast<size_t>(it - m_bookmarkNames.begin())];
    return true;
}

bool CDrelDoc::DeleteBookmark(const std::string& name)
{
    auto it = std::find(m_bookmarkNames.begin(), m_bookmarkNames.end(), name);
    // An unknown name gives the index one past the end, which DeleteBookmarkAt refuses.
    return DeleteBookmarkAt(static_cast<int>(it - m_bookmarkNames.begin()));
}

bool CDrelDoc::DeleteBookmarkAt(int index)
{
    if (index < 0 || index >= GetBookmarkCount())
        return false;
    m_bookmarkNames.erase(m_bookmarkNames.begin() + index);
    m_bookmarkExtents.erase(m_bookmarkExtents.begin() + index);
    return true;
}

void CDrelDoc::DeleteAllBookmarks()
{
    m_bookmarkNames.clear();
    m_bookmarkExtents.clear();
}

void CDrelDoc::FillBookmarkCombo()
{
    DocumentHost().FillPlacesBox(*this, m_bookmarkNames);
}

// ------------------------------------------------------------ coordinate system

void CDrelDoc::SetMapUnits(int units)
{
    m_settings.mapUnits = units;
    // Any unit other than degrees resets the coordinate system to 1, dropping a code read from the
    // file.
    SetCoordSystem(units == kUnitsDegrees ? 0 : 1);
    ComputeMetresPerDegree();
}

void CDrelDoc::SetCoordSystem(int code)
{
    // The same code keeps the existing converters.
    if (code == m_coordSystem)
        return;
    m_toMap.reset();
    m_toGeo.reset();
    m_coordSystem = code;
    // Code 0 leaves both converters empty, so GeoToMap and MapToGeo leave points unchanged.
    if (code == 0)
        return;
    // Each direction is built on its own; one that cannot be built stays empty and leaves points
    // as they are.
    if (auto step = CreateCoordConverter(kCoordGeographic, code))
        m_toMap = std::make_unique<CMapUnitsConverter>(std::move(step), m_settings, CMapUnitsConverter::kGeoToMap);
    if (auto step = CreateCoordConverter(code, kCoordGeographic))
        m_toGeo = std::make_unique<CMapUnitsConverter>(std::move(step), m_settings, CMapUnitsConverter::kMapToGeo);
}

void CDrelDoc::GeoToMap(CMapPoint& point) const
{
    if (m_toMap)
        m_toMap->ConvertPoint(point);
}

void CDrelDoc::MapToGeo(CMapPoint& point) const
{
    if (m_toGeo)
        m_toGeo->ConvertPoint(point);
}

// ------------------------------------------------------------ measures

double CDrelDoc::UnitFactor() const
{
    return MetresPerGridUnit(m_settings.mapUnits);
}

void CDrelDoc::GetMetresPerUnit(double& x, double& y) const
{
    if (m_settings.mapUnits == kUnitsDegrees) {
        x = m_metresPerDegreeX;
        y = m_metresPerDegreeY;
    } else {
        // For a grid unit, both axes take the same factor.
        x = y = UnitFactor();
    }
}

double CDrelDoc::GetDistanceKm(const CMapPoint& a, const CMapPoint& b) const
{
    if (m_settings.mapUnits == kUnitsDegrees)
        return GreatCircleDistanceKm(a.x, a.y, b.x, b.y);
    const double f = UnitFactor();
    // Points 3 and 4 units apart with factor f are 5f metres apart, which gives 0.005f km.
    return std::hypot((b.x - a.x) * f, (b.y - a.y) * f) * 0.001;
}

double CDrelDoc::GetShapeLengthKm(const CShape& shape) const
{
    const CMapPoint* points = shape.Points().GetData();
    const int count = shape.GetPointCount();
    double total = 0;
    int start = 0;
    // Parts follow one another in the point array and are not joined to each other. With 5 points
    // and part sizes 3 and 4, the second part is cut to 2.
    for (int part = 0; part < shape.GetPartCount() && start < count; ++part) {
        // Part sizes may claim more points than there are.
        const int size = static_cast<int>(std::min<int64_t>(shape.PartSizes()[static_cast<size_t>(part)], count - start));
        // Degree maps sum great-circle segments, so the length follows the earth's surface.
        if (m_settings.mapUnits == kUnitsDegrees) {
            for (int i = start + 1; i < start + size; ++i)
                total += GetDistanceKm(points[i - 1], points[i]);
        } else {
            total += PolylineLength(points + start, size) * UnitFactor() * 0.001;
        }
        start += size;
    }
    return total;
}

double CDrelDoc::GetShapeAreaKm2(const CShape& shape) const
{
    double x, y;
    GetMetresPerUnit(x, y);
    // In degrees, the scale at the map's centre applies over the whole shape.
    return shape.Area() * x * y * 1e-6;
}

double CDrelDoc::GetRingAreaKm2(const CMapPointArray& points) const
{
    // Fewer than three points enclose nothing.
    if (points.GetSize() < 3)
        return 0;
    double x, y;
    GetMetresPerUnit(x, y);
    return PolygonArea(points.GetData(), points.GetSize()) * x * y * 1e-6;
}

double CDrelDoc::GetRingPerimeterKm(const CMapPointArray& points) const
{
    const int n = points.GetSize();
    if (n < 2)
        return 0;
    double total = 0;
    for (int i = 1; i < n; ++i)
        total += GetDistanceKm(points[i - 1], points[i]);
    // The closing edge is added only for three or more points; a ring whose last point repeats the
    // first adds 0 here.
    if (n >= 3)
        total += GetDistanceKm(points[n - 1], points[0]);
    return total;
}

double CDrelDoc::GetAzimuth(const CMapPoint& a, const CMapPoint& b) const
{
    // The planar angle scales both axes by the same factor.
    if (m_settings.mapUnits == kUnitsDegrees)
        return GeoAzimuthDegrees(a, b);
    const double f = UnitFactor();
    return VectorAngleDegrees((b.x - a.x) * f, (b.y - a.y) * f);
}

std::string CDrelDoc::FormatCoordinates(const CMapPoint& point) const
{
    // Metres get two decimals, other grid units three, and degrees a longitude and latitude pair.
    // (1234.5, 6789) in metres gives "(1234.50; 6789.00)".
    if (m_settings.mapUnits == kUnitsMetres)
        return FormatC("(%4.2lf; %4.2lf)", point.x, point.y);
    if (m_settings.mapUnits != kUnitsDegrees)
        return FormatC("(%5.3lf; %5.3lf)", point.x, point.y);
    std::string lon, lat;
    point.FormatLonLat(lon, lat, 0);
    // If either half cannot be formatted the text is empty, not half a coordinate.
    if (lon.empty() || lat.empty())
        return std::string();
    return lon + "  " + lat;
}

void CDrelDoc::ShowCoordinates(const CMapPoint& point) const
{
    DocumentHost().SetCoordinateText(FormatCoordinates(point));
}
