/*
 * Holds the stored side of a map layer: copying, reading and writing its archive record, field
 * alias lookup, the list of files, report-once bookkeeping and the sublayers ordered by scale.
 * Serialize writes a fixed run of values, then optional blocks chosen by flag bits, then the
 * sublayers; reading tests the same flags in the same order, so the two halves must change
 * together. Paths go into the archive relative to the map's folder and come back absolute. Drawing
 * is handed to the installed layer drawer. Sublayers stay sorted by ascending lower limit, which
 * the scale lookup relies on when it scans from the top.
 */
#include "layers/Layer.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/LayerDrawer.h"
#include "layers/LayerPropertySheet.h"
#include "layers/OwnedObArray.h"
#include "layers/RecordStyler.h"
#include "layers/StyleRecord.h"
#include "layers/Sublayer.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

constexpr int kOutOfMemory = 1005;
constexpr int kReadOnlyFile = 1044;
// Type names are string resources from this number on, indexed by type; a track takes the sixth,
// 2205.
constexpr int kFirstTypeName = 2200;

// The folder that stored paths are relative to: the map file's own, whole,
// so that it compares with layer paths however the map's name was given.
std::string MapFolder(const CArchive& archive)
{
    const std::string& file = archive.GetFileName();
    // An archive without a file name gives an empty folder, and then StoredPath and AbsolutePath
    // hand paths back unchanged.
    return file.empty() ? std::string() : GetPathFolder(MakeFullPath(file));
}

// A path as the map stores it: relative to the map's folder where they
// share one. A relative path names the file from the working folder, as it
// was opened, so it is made whole first; a whole path with nothing in
// common with the map's folder keeps the form it was given in.
std::string StoredPath(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return path;
    const std::string full = MakeFullPath(path);
    const std::string relative = MakeRelativePath(full, folder);
    // The path is known to be non-empty here. It counts as rooted when it has a drive letter or
    // starts with a separator.
    const bool rooted = (path.size() >= 2 && path[1] == ':') || IsPathSeparator(path[0]);
    // When MakeRelativePath hands back the whole path, nothing is shared with the map folder. A
    // rooted path then keeps the form it was given in, while a path given relative is stored
    // whole, since it only made sense from the working folder.
    return relative == full && rooted ? path : relative;
}

// A stored path made absolute against the map folder; an empty one stays empty (group entries).
std::string AbsolutePath(const std::string& stored, const std::string& folder)
{
    return stored.empty() ? stored : MakeAbsolutePath(stored, folder);
}

// The scale denominator rounded as the sublayer limits compare with it; a rounded 0 counts as 1.
long long RoundedScale(double scale)
{
    // Adding 0.5 and truncating rounds half up for positive scales: 24999.6 gives 25000, and 0.3
    // gives 0, which becomes 1. NaN and values beyond about 9.2e18 are clamped first, so the cast
    // stays in range.
    double r = scale + 0.5;
    long long s;
    if (std::isnan(r))
        s = 1;
    else if (r >= 9.2e18)
        s = LLONG_MAX;
    else if (r <= -9.2e18)
        s = LLONG_MIN;
    else
        s = static_cast<long long>(r);
    return s == 0 ? 1 : s;
}

} // namespace

const CRuntimeClass CLayer::kClass = {"CLayer", 1, true, &CLayer::CreateObject};

CLayer::CLayer() = default;

CLayer::CLayer(const std::string& name, const std::string& path, int type) : m_name(name), m_path(path), m_idField("Id")
{
    const bool track = EndsWithNoCase1257(path, ".trk");
    m_type = static_cast<int16_t>(track ? kTrack : type);
    m_flags = kDefaultFlags;
    // Only table files and tracks keep kObjectsEditable from the default flags.
    if (!track && !EndsWithNoCase1257(path, ".gdb") && !EndsWithNoCase1257(path, ".dbf"))
        m_flags &= ~kObjectsEditable;
    // Every new layer starts with one sublayer, which has limit 0 unless CSublayer sets otherwise.
    m_sublayers.push_back(std::make_unique<CSublayer>(m_type));
}

CLayer::CLayer(const CLayer& other) : CObject()
{
    Copy(other);
}

CLayer::~CLayer() = default;

void CLayer::Copy(const CLayer& other)
{
    // Without this check, clearing the sublayers below would destroy the very list being copied.
    if (this == &other)
        return;
    m_memberCount = other.m_memberCount;
    m_name = other.m_name;
    m_path = other.m_path;
    m_idField = other.m_idField;
    m_filter = other.m_filter;
    m_notes = other.m_notes;
    m_type = other.m_type;
    m_flags = other.m_flags;
    m_redrawInterval = other.m_redrawInterval;
    m_extent = other.m_extent;
    m_fieldAliases = other.m_fieldAliases;
    m_hiddenFields = other.m_hiddenFields;
    m_sublayers.clear();
    for (const auto& sublayer : other.m_sublayers)
        m_sublayers.push_back(std::make_unique<CSublayer>(*sublayer));
    m_files.clear();
    // Files are taken over only for a layer made of many files. A failed copy shows message 1005,
    // and Copy goes on with everything else already taken.
    if (other.HasFlag(kManyFiles) && !other.m_files.empty()) {
        try {
            m_files = other.m_files;
        } catch (const std::bad_alloc&) {
            AppMessageBox(kOutOfMemory);
        }
    }
}

void CLayer::Serialize(CArchive& archive)
{
    // The map folder is worked out once and used for every path in the record, in both directions.
    const std::string folder = MapFolder(archive);
    if (archive.IsStoring()) {
        // This order must match the read at 354 exactly.
        archive << m_name << StoredPath(m_path, folder) << m_idField << m_filter << m_notes << m_type
                << m_flags;
        // Optional blocks follow in a fixed order: aliases, hidden fields, files, redraw interval,
        // member count. Each is present only when its flag is set.
        if (m_flags & kHasAliases) {
            archive.WriteCount(static_cast<uint32_t>(m_fieldAliases.GetCount()));
            for (const auto& [field, alias] : m_fieldAliases)
                archive << field << alias;
        }
        if (m_flags & kHasHiddenFields) {
            archive.WriteCount(static_cast<uint32_t>(m_hiddenFields.size()));
            for (const std::string& field : m_hiddenFields)
                archive << field;
        }
        if (m_flags & kManyFiles) {
            archive.WriteCount(static_cast<uint32_t>(m_files.size()));
            for (const CLayerFileEntry& file : m_files)
                archive << StoredPath(file.path, folder) << file.extent.left << file.extent.top
                        << file.extent.right << file.extent.bottom;
        }
        if (m_flags & kDynamic)
            archive << m_redrawInterval;
        if (m_flags & kGroup)
            archive << m_memberCount;
        archive.WriteCount(static_cast<uint32_t>(m_sublayers.size()));
        for (const auto& sublayer : m_sublayers)
            archive.WriteObject(sublayer.get());
        return;
    }

    std::string path;
    archive >> m_name >> path >> m_idField >> m_filter >> m_notes >> m_type >> m_flags;
    // An empty stored path stays empty, as group entries have no file.
    m_path = AbsolutePath(path, folder);
    // Everything an optional block fills is reset first, so a record without that block leaves no
    // values from before.
    m_fieldAliases.RemoveAll();
    m_hiddenFields.clear();
    m_files.clear();
    m_redrawInterval = 0;
    m_memberCount = 0;
    m_sublayers.clear();
    if (m_flags & kHasAliases) {
        uint32_t count = archive.ReadCount(2);
        for (uint32_t i = 0; i < count; ++i) {
            std::string field, alias;
            archive >> field >> alias;
            m_fieldAliases.SetAt(field, alias);
        }
    }
    if (m_flags & kHasHiddenFields) {
        uint32_t count = archive.ReadCount(1);
        for (uint32_t i = 0; i < count; ++i) {
            std::string field;
            archive >> field;
            m_hiddenFields.push_back(std::move(field));
        }
    }
    if (m_flags & kManyFiles) {
        uint32_t count = archive.ReadCount(1 + 4 * sizeof(double));
        for (uint32_t i = 0; i < count; ++i) {
            CLayerFileEntry file;
            archive >> path >> file.extent.left >> file.extent.top >> file.extent.right >> file.extent.bottom;
            file.path = AbsolutePath(path, folder);
            m_files.push_back(std::move(file));
        }
    }
    if (m_flags & kDynamic)
        archive >> m_redrawInterval;
    if (m_flags & kGroup)
        archive >> m_memberCount;
    // The sublayer count and objects always close the record, whatever the flags.
    uint32_t count = archive.ReadCount(2);
    m_sublayers.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_sublayers.push_back(ReadObjectOf<CSublayer>(archive));
}

std::string CLayer::GetTypeName() const
{
    // Types 0 to 4 map to resources 2200 to 2204. Any other type except a track gets an empty
    // name.
    if (m_type >= kPoint && m_type <= kElevation)
        return LoadString(kFirstTypeName + m_type);
    if (m_type == kTrack)
        return LoadString(kFirstTypeName + 5);
    return std::string();
}

bool CLayer::EditProperties(CDrelDoc* document, int pageGroup)
{
    return LayerPropertySheet().Run(*this, document, pageGroup);
}

std::string CLayer::GetFieldAlias(const std::string& field) const
{
    // Aliases are consulted only while kHasAliases is set, so aliases kept with the flag cleared
    // are ignored.
    if (m_flags & kHasAliases)
        if (const std::string* alias = m_fieldAliases.Find(field))
            return *alias;
    return field;
}

std::string CLayer::GetFieldName(const std::string& alias) const
{
    if (m_flags & kHasAliases)
        if (const std::string* field = m_fieldAliases.FindKeyOf(alias))
            return *field;
    return alias;
}

int CLayer::AddFile(const std::string& path, const CMapRect* extent)
{
    try {
        // A file added without an extent gets the unbounded one, so it is never skipped.
        m_files.push_back({path, extent ? *extent : kUnboundedExtent});
    } catch (const std::bad_alloc&) {
        AppMessageBox(kOutOfMemory);
        return -1;
    }
    // The flag is set only after the append succeeded.
    m_flags |= kManyFiles;
    return static_cast<int>(m_files.size()) - 1;
}

void CLayer::SetRecordList(const int32_t* records, int count)
{
    m_recordList = records;
    // A null array or a count of 0 or less leaves no record list in force.
    m_recordCount = records && count > 0 ? count : 0;
}

bool CLayer::ShouldReportBrokenFilter(bool compiled) const
{
    // A filter that compiles clears the memory. If the same broken text comes back after a fix, it
    // is reported again.
    if (compiled) {
        m_reportedFilter.clear();
        return false;
    }
    // Repeated calls with the same broken text report it only the first time.
    if (m_reportedFilter == m_filter)
        return false;
    m_reportedFilter = m_filter;
    return true;
}

bool CLayer::ShouldReportOpenProblem(const std::string& path, bool problem) const
{
    const auto it = std::find(m_reportedFiles.begin(), m_reportedFiles.end(), path);
    // A file that opens cleanly is forgotten, so a later failure of the same path is reported
    // anew.
    if (!problem) {
        if (it != m_reportedFiles.end())
            m_reportedFiles.erase(it);
        return false;
    }
    if (it != m_reportedFiles.end())
        return false;
    m_reportedFiles.push_back(path);
    return true;
}

void CLayer::Draw(CDC& dc, IDrawingView& view)
{
    // With no drawer installed, nothing is drawn.
    if (ILayerDrawer* drawer = GetLayerDrawer())
        drawer->DrawLayer(*this, dc, view);
}

void CLayer::DrawLabels(CDC& dc, IDrawingView& view)
{
    if (ILayerDrawer* drawer = GetLayerDrawer())
        drawer->DrawLabels(*this, dc, view);
}

void CLayer::DrawLineObjects(CDC& dc, IDrawingView& view, const CDrawStyle& style)
{
    if (ILayerDrawer* drawer = GetLayerDrawer())
        drawer->DrawLineObjects(*this, dc, view, style);
}

void CLayer::DrawAreaObjects(CDC& dc, IDrawingView& view, const CDrawStyle& style)
{
    if (ILayerDrawer* drawer = GetLayerDrawer())
        drawer->DrawAreaObjects(*this, dc, view, style);
}

bool CLayer::IsTableFormat() const
{
    return EndsWithNoCase1257(m_path, ".gdb") || EndsWithNoCase1257(m_path, ".dbf") || m_type == kTrack;
}

bool CLayer::IsDbfLayer() const
{
    return EndsWithNoCase1257(m_path, "dbf");
}

bool CLayer::KeepsNoExtent() const
{
    return IsPointTable() || EndsWithNoCase1257(m_path, ".dxf");
}

bool CLayer::IsVectorType(int type)
{
    return type == kPoint || type == kLine || type == kArea || type == kTrack;
}

bool CLayer::CheckReadOnly() const
{
    if (!IsFileReadOnly(m_path))
        return false;
    AppMessageBox(kReadOnlyFile);
    return true;
}

std::string CLayer::GetTablePath() const
{
    if (m_type == kTrack)
        return m_path;
    return ChangeExtensionCopy(m_path, "dbf");
}

CSublayer* CLayer::GetSublayer(int index) const
{
    if (index < 0 || index >= GetSublayerCount())
        return nullptr;
    return m_sublayers[static_cast<size_t>(index)].get();
}

int CLayer::GetSublayerIndexForScale(double scale) const
{
    const long long s = RoundedScale(scale);
    // The scan runs from the highest limit down, and the limit must be strictly below the rounded
    // scale. With limits 0, 10000 and 50000, scale 25000 gives index 1, scale 10000 gives index 0,
    // and scale 0.3 rounds to 1 and gives index 0.
    for (int i = GetSublayerCount() - 1; i >= 0; --i)
        if (m_sublayers[static_cast<size_t>(i)]->m_lowerLimit < s)
            return i;
    return -1;
}

CSublayer* CLayer::GetSublayerForScale(double scale) const
{
    return GetSublayer(GetSublayerIndexForScale(scale));
}

bool CLayer::AddSublayer(int32_t limit)
{
    size_t i = 0;
    // The loop stops at the first sublayer whose limit is above the new one, rejecting an equal
    // limit on the way. With limits 0 and 50000, adding 10000 stops at i = 1 and copies sublayer
    // 0.
    for (; i < m_sublayers.size() && limit >= m_sublayers[i]->m_lowerLimit; ++i)
        if (limit == m_sublayers[i]->m_lowerLimit)
            return false;
    // A limit below all existing ones becomes the first sublayer and has nothing below it to copy,
    // so it gets the type's default.
    auto sublayer = i == 0 ? std::make_unique<CSublayer>(m_type) : std::make_unique<CSublayer>(*m_sublayers[i - 1]);
    sublayer->m_lowerLimit = limit;
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(i), std::move(sublayer));
    return true;
}

int CLayer::FindSublayer(int32_t limit) const
{
    for (size_t i = 0; i < m_sublayers.size(); ++i)
        if (m_sublayers[i]->m_lowerLimit == limit)
            return static_cast<int>(i);
    return -1;
}

bool CLayer::RemoveSublayer(int32_t limit)
{
    const int index = FindSublayer(limit);
    if (index < 0)
        return false;
    // The scales the removed sublayer covered now fall to the one below it. A hidden neighbour
    // first takes over the removed one's look, so those scales keep showing as before.
    if (index > 0) {
        CSublayer& below = *m_sublayers[static_cast<size_t>(index - 1)];
        if (below.m_kind == CSublayer::kHidden) {
            // Copy overwrites the limit as well, so the neighbour's own limit is saved and put
            // back.
            const int32_t ownLimit = below.m_lowerLimit;
            below.Copy(*m_sublayers[static_cast<size_t>(index)]);
            below.m_lowerLimit = ownLimit;
        }
    }
    m_sublayers.erase(m_sublayers.begin() + index);
    return true;
}

bool CLayer::GetStyleForScale(double scale, CStyleRecord& out) const
{
    // The output holds the type's reset style even when false is returned.
    out = CStyleRecord::ResetFor(m_type);
    const CSublayer* sublayer = GetSublayerForScale(scale);
    if (!sublayer)
        return false;
    out = sublayer->m_style;
    return true;
}

const CStyleRecord* CLayer::GetRecordStyle(double scale, CDbfTable& table, int record) const
{
    const CSublayer* sublayer = GetSublayerForScale(scale);
    if (!sublayer)
        return nullptr;
    const CRecordStyler styler(*sublayer, table);
    // The table is moved to the record only for a classified sublayer. Record -1 keeps the current
    // record, and a failed move gives null.
    if (styler.IsClassified() && record >= 0 && !table.GoToRecord(record))
        return nullptr;
    return styler.StyleOfCurrent();
}

bool CLayer::SublayerScalesMatch(const CLayer& other) const
{
    if (GetSublayerCount() != other.GetSublayerCount())
        return false;
    for (size_t i = 0; i < m_sublayers.size(); ++i)
        if (m_sublayers[i]->m_lowerLimit != other.m_sublayers[i]->m_lowerLimit)
            return false;
    return true;
}

namespace {

void CopyLabelFlags(const CSublayer& from, CSublayer& to)
{
    // Only the bits under kLabelFlagMask are replaced; the destination's other label flag bits
    // stay.
    to.m_labelFlags = (to.m_labelFlags & ~CSublayer::kLabelFlagMask) | (from.m_labelFlags & CSublayer::kLabelFlagMask);
}

// Calls copy(from, to) for each pair of sublayers at the same index.
template <class Copy>
void CopyPairwise(const std::vector<std::unique_ptr<CSublayer>>& from, std::vector<std::unique_ptr<CSublayer>>& to,
                  Copy copy)
{
    // Pairs run only up to the shorter list.
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        copy(*from[i], *to[i]);
}

} // namespace

void CLayer::CopySublayerLabels(CLayer& other) const
{
    // When the counts differ, nothing is copied at all.
    if (&other == this || GetSublayerCount() != other.GetSublayerCount())
        return;
    CopyPairwise(m_sublayers, other.m_sublayers, [](const CSublayer& from, CSublayer& to) {
        // The limits are copied too, so the other layer ends up with this one's scale ranges.
        to.m_lowerLimit = from.m_lowerLimit;
        to.m_referenceScale = from.m_referenceScale;
        to.m_labelPlacement = from.m_labelPlacement;
        to.m_labelDistance = from.m_labelDistance;
        CopyLabelFlags(from, to);
        to.m_labelField = from.m_labelField;
        to.m_spareLabelText = from.m_spareLabelText;
        to.m_labelStyle = from.m_labelStyle;
    });
}

void CLayer::CopySublayers(CLayer& other) const
{
    if (&other == this)
        return;
    // When the counts differ, the other list is rebuilt from whole copies. The pairwise copy that
    // follows then changes nothing new.
    if (GetSublayerCount() != other.GetSublayerCount()) {
        other.m_sublayers.clear();
        for (const auto& sublayer : m_sublayers)
            other.m_sublayers.push_back(std::make_unique<CSublayer>(*sublayer));
    }
    CopyPairwise(m_sublayers, other.m_sublayers, [](const CSublayer& from, CSublayer& to) {
        to.m_style = from.m_style;
        to.m_kind = from.m_kind;
        to.m_rotationField = from.m_rotationField;
        to.m_classField = from.m_classField;
        // The classes belong with the field they classify.
        to.m_classes.CopyFrom(from.m_classes);
        CopyLabelFlags(from, to);
    });
}

void CLayer::AppendSublayer(std::unique_ptr<CSublayer> sublayer)
{
    // A null sublayer is ignored, so every entry of the list can be dereferenced.
    if (sublayer)
        m_sublayers.push_back(std::move(sublayer));
}

void CLayer::RemoveAllSublayers()
{
    m_sublayers.clear();
}
