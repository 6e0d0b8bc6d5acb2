/*
 * Holds the rules of the map settings sheet. The general page reads and writes the document's
 * name, limits, units and options. Each layer page (routes, streets, addresses) picks a layer of
 * one type and names its fields. PageSettings maps each page to member pointers into CMapSettings,
 * so one CMapLayerChoice class serves all three pages. It copies the page's settings on
 * construction. Fill builds the lists, ChooseLayer and ChooseField follow the edits, Leave stores
 * the selections into its copies, and only Apply writes them into the document.
 */
#include "settings/MapSheetRules.h"

#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "shell/FieldText.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// The text resource loaded for the "none" entry that heads the layer list and every field list.
constexpr int kNoneText = 3000;

// The units that new maps get. It starts as degrees and is shared for the rest of the run.
int g_newMapUnits = kUnitsDegrees;

// What a layer page edits in the document's settings.
struct CLayerPageSettings {
    // type is the layer type the page lists. layer points to the member that holds the chosen
    // layer's name. fields points to the field-name members, in page order: entry f matches
    // m_fields[f] and m_fieldSelections[f].
    int type;
    std::string CMapSettings::*layer;
    std::span<std::string CMapSettings::* const> fields;
};

// The order of these members is the order of the page's fields, and Apply writes them back in the
// same order.
constexpr std::string CMapSettings::* kRouteFields[] = {
    &CMapSettings::fromNodeField, &CMapSettings::toNodeField, &CMapSettings::arcLengthField,
    &CMapSettings::dirMaskField,  &CMapSettings::weightField, &CMapSettings::significanceField,
};
constexpr std::string CMapSettings::* kStreetFields[] = {
    &CMapSettings::streetNameField,
    &CMapSettings::codeField,
    &CMapSettings::cityNameField,
};
constexpr std::string CMapSettings::* kAddressFields[] = {
    &CMapSettings::streetCodeField,  &CMapSettings::numField,  &CMapSettings::letterField,
    &CMapSettings::streetCodeField2, &CMapSettings::numField2, &CMapSettings::letterField2,
};

// Indexed by the page's enum value, so the pages must stay in routes, streets, addresses order.
// page must be one of these three.
const CLayerPageSettings& PageSettings(MapLayerPage page)
{
    static const std::array<CLayerPageSettings, 3> pages = {{
        {CLayer::kLine, &CMapSettings::routesLayer, kRouteFields},
        {CLayer::kLine, &CMapSettings::streetsLayer, kStreetFields},
        {CLayer::kPoint, &CMapSettings::addressesLayer, kAddressFields},
    }};
    return pages[static_cast<size_t>(page)];
}

// The stored value when the edited one is what the field showed of it:
// the text "%.15g" leaves would otherwise move every limit a little.
double KeptReal(double stored, double edited)
{
    // If the field was not touched, the edited value equals the parsed text of the stored one, so
    // the stored value is kept. For example, a limit with more than 15 significant digits keeps
    // all of them, instead of being rounded to what the field showed.
    double shown = 0;
    return ParseRealField(FormatRealField(stored), shown) && shown == edited ? stored : edited;
}

} // namespace

// ------------------------------------------------------------ general page

CMapDefValues ReadMapDefValues(const CDrelDoc& document)
{
    const CMapSettings& s = document.Settings();
    CMapDefValues values;
    values.name = s.name;
    values.limits = s.limits;
    // Units outside 0 to kUnitChoices - 1 become -1, so the page shows no choice.
    values.units = s.mapUnits >= 0 && s.mapUnits < kUnitChoices ? s.mapUnits : -1;
    values.optimScale = s.optimScale;
    values.autoRecalcMapExtent = s.autoRecalcMapExtent;
    values.autoLoad = s.autoLoad;
    return values;
}

void WriteMapDefValues(const CMapDefValues& values, CDrelDoc& document)
{
    CMapSettings& s = document.Settings();
    s.name = values.name;
    // The old limits are kept to tell whether any side changed. Because of KeptReal, untouched
    // sides compare equal and no recomputation is set off.
    const CMapRect before = s.limits;
    s.limits = CMapRect(KeptReal(before.left, values.limits.left), KeptReal(before.top, values.limits.top),
                        KeptReal(before.right, values.limits.right),
                        KeptReal(before.bottom, values.limits.bottom));
    s.optimScale = KeptReal(s.optimScale, values.optimScale);
    s.autoRecalcMapExtent = values.autoRecalcMapExtent;
    s.autoLoad = values.autoLoad;
    // The units are set only when they are valid and differ from the current units, and they go
    // through the document's SetMapUnits.
    if (values.units >= 0 && values.units < kUnitChoices && values.units != s.mapUnits)
        document.SetMapUnits(values.units);
    if (!(s.limits == before)) {
        document.ComputeMetresPerDegree();
        document.UpdateAllViews(kHintOverview);
    }
}

// False when the text the field would show of the side does not parse back as a number.
bool IsLimitShown(double side)
{
    double shown = 0;
    return ParseRealField(FormatRealField(side), shown);
}

bool RecalcMapLimits(CDrelDoc& document, CMapRect& limits)
{
    CMapRect extent;
    document.GetLayersExtent(extent);
    // Written negated, so NaN edges are refused too. An extent with left past right, or top below
    // bottom (y grows upwards), is refused as well. On false, limits is left unchanged.
    if (!(extent.left <= extent.right && extent.top >= extent.bottom))
        return false;
    limits = extent;
    return true;
}

int GetNewMapUnits()
{
    return g_newMapUnits;
}

void SetNewMapUnits(int units)
{
    g_newMapUnits = units;
}

// ------------------------------------------------------------ layer pages

int MapLayerPageType(MapLayerPage page)
{
    return PageSettings(page).type;
}

int MapLayerPageFieldCount(MapLayerPage page)
{
    return static_cast<int>(PageSettings(page).fields.size());
}

CMapLayerChoice::CMapLayerChoice(MapLayerPage page, const CDrelDoc& document)
    : m_page(page), m_document(document), m_none(LoadString(kNoneText))
{
    const CLayerPageSettings& settings = PageSettings(page);
    const CMapSettings& s = document.Settings();
    m_layer = s.*settings.layer;
    for (const auto field : settings.fields)
        m_fields.push_back(s.*field);
    // Every field starts at 0 ("none") until Fill matches the stored names.
    m_fieldSelections.assign(m_fields.size(), 0);
}

void CMapLayerChoice::Fill()
{
    // Only layers that are not groups and have the page's type are listed, after "none".
    m_layerItems = {m_none};
    const int type = MapLayerPageType(m_page);
    for (int i = 0; i < m_document.GetLayerCount(); ++i) {
        const CLayer* layer = m_document.GetLayer(i);
        if (!layer->HasFlag(CLayer::kGroup) && layer->GetType() == type)
            m_layerItems.push_back(layer->GetName());
    }
    // Selection 0 means no layer is stored. -1 means the stored name is not in the list; matching
    // ignores case in code page 1257. Otherwise the selection is the found index.
    m_layerSelection = m_layer.empty() ? 0 : -1;
    for (size_t i = 1; i < m_layerItems.size() && !m_layer.empty(); ++i)
        if (EqualsNoCase1257(m_layerItems[i], m_layer)) {
            m_layerSelection = static_cast<int>(i);
            break;
        }
    RefreshFields(m_fields);
}

void CMapLayerChoice::ChooseLayer(int index)
{
    // The field names are collected from the old layer's choices before switching, so that fields
    // with the same alias on the new layer stay chosen. Selections of 0 or -1 give empty names.
    std::vector<std::string> names;
    for (const int selection : m_fieldSelections)
        names.push_back(selection > 0 ? m_choices[static_cast<size_t>(selection - 1)].name : std::string());
    m_layerSelection = index >= 0 && index < static_cast<int>(m_layerItems.size()) ? index : -1;
    RefreshFields(names);
    // A name the new layer lacks comes back as -1 and is reset here to "none". Fill, by contrast,
    // leaves such fields at -1.
    for (int& selection : m_fieldSelections)
        selection = std::max(selection, 0);
}

void CMapLayerChoice::RefreshFields(const std::vector<std::string>& names)
{
    m_choices.clear();
    m_fieldSelections.assign(m_fields.size(), 0);
    // A layer is looked up only for a real selection. "None", an unlisted name, or a name no
    // longer found in the document leaves the fields disabled with no choices.
    const CLayer* layer =
        m_layerSelection > 0 ? m_document.Layers().FindByName(m_layerItems[static_cast<size_t>(m_layerSelection)])
                             : nullptr;
    m_fieldsEnabled = layer != nullptr;
    if (!layer)
        return;
    m_choices = ChoosableFields(*layer);
    // Each name is turned into the layer's alias for it and compared, ignoring case, with the
    // choices' aliases. A match is stored as c + 1, because "none" takes index 0. No match gives
    // -1.
    for (size_t f = 0; f < names.size(); ++f) {
        if (names[f].empty())
            continue;
        const std::string shown = layer->GetFieldAlias(names[f]);
        m_fieldSelections[f] = -1;
        for (size_t c = 0; c < m_choices.size(); ++c)
            if (EqualsNoCase1257(m_choices[c].alias, shown)) {
                m_fieldSelections[f] = static_cast<int>(c + 1);
                break;
            }
    }
}

std::vector<std::string> CMapLayerChoice::GetFieldItems() const
{
    // An item's index is the selection value: 0 for "none" and c + 1 for choice c.
    std::vector<std::string> items = {m_none};
    for (const CFieldChoice& choice : m_choices)
        items.push_back(choice.alias);
    return items;
}

int CMapLayerChoice::GetFieldSelection(int field) const
{
    return field >= 0 && field < static_cast<int>(m_fieldSelections.size())
               ? m_fieldSelections[static_cast<size_t>(field)]
               : -1;
}

void CMapLayerChoice::ChooseField(int field, int index)
{
    if (field < 0 || field >= static_cast<int>(m_fieldSelections.size()))
        return;
    // Indices from 0 to the number of choices are kept. Any other index becomes -1, and a field
    // out of range is ignored.
    m_fieldSelections[static_cast<size_t>(field)] =
        index >= 0 && index <= static_cast<int>(m_choices.size()) ? index : -1;
}

void CMapLayerChoice::Leave()
{
    // A selection of 0 or -1 stores an empty name. The document is not changed until Apply.
    m_layer = m_layerSelection > 0 ? m_layerItems[static_cast<size_t>(m_layerSelection)] : std::string();
    for (size_t f = 0; f < m_fields.size(); ++f) {
        const int selection = m_fieldSelections[f];
        m_fields[f] = selection > 0 ? m_choices[static_cast<size_t>(selection - 1)].name : std::string();
    }
}

void CMapLayerChoice::Apply(CDrelDoc& document) const
{
    const CLayerPageSettings& settings = PageSettings(m_page);
    CMapSettings& s = document.Settings();
    s.*settings.layer = m_layer;
    for (size_t f = 0; f < m_fields.size(); ++f)
        s.*settings.fields[f] = m_fields[f];
}
