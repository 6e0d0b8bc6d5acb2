/*
 * Builds and serves the street and address lists behind a map document's address toolbar.
 * LoadStreetNames reads the streets layer into parallel name, record and city-index vectors plus a
 * list holding each city once. FillCityStreetCombos fills the host's city and street boxes from
 * these lists, loading them when first needed; without a city field it lists the layer's named
 * records straight from the file. Both paths end in MergeEqualNames, which rebuilds the folded
 * index before the street box gets its items. LoadAddressTable reads the addresses layer's points
 * into a sorted table, which CollectStreetAddresses searches and LabelStreetAddresses mirrors as
 * text overlays; the last two handlers refill boxes when a window activates or an administrative
 * choice changes.
 */
#include "mapdoc/StreetLookup.h"

#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/TextOverlay.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// String and message resource identifiers, passed to LoadString and AppMessageBox.
constexpr int kEnterStreet = 111;
constexpr int kNoNameField = 1004;
constexpr int kFieldMissing = 1008;
constexpr int kNoAddressFields = 1012;

// Boxes of the administrative-search bar whose choice refills the next one.
constexpr int kCountyBox = 30455;
constexpr int kMunicipalityBox = 30443;
constexpr int kWardBox = 30445;
constexpr int kSettlementBox = 30447;

// Default upper limit handed to GetFieldText for one field's text.
constexpr size_t kFieldTextCap = 256;
// The letter of a number field without a letter field stands within its first six characters.
constexpr size_t kNumberTextCap = 7;

// A negative field index yields empty text without touching the table, so callers may pass the -1
// of a missing optional field (a letter field, say) and simply get "".
std::string FieldText(const CDbfTable& table, int field, size_t cap = kFieldTextCap)
{
    std::string text;
    if (field >= 0)
        table.GetFieldText(field, text, cap);
    return text;
}

int FindNamedField(const CDbfTable& table, const std::string& name)
{
    // An empty setting name gives -1 without asking the table, so an unconfigured field behaves
    // exactly like one the table lacks.
    return name.empty() ? -1 : table.FindField(name);
}

// One address of a record: its street code, number and letter fields.
struct CAddressFields {
    int code = -1;
    int number = -1;
    int letter = -1;
};

// False when the code or number field is missing or the code is not in 1..UINT32_MAX; otherwise
// the result of MakeAddressKey on the number and letter index.
bool ReadAddress(const CDbfTable& table, const CAddressFields& fields, uint32_t& code, uint32_t& key)
{
    if (fields.code < 0 || fields.number < 0)
        return false;
    const long long value = AtollC(FieldText(table, fields.code));
    // Keeps the later cast to uint32_t exact; codes of 0 or below are rejected too.
    if (value < 1 || value > UINT32_MAX)
        return false;
    code = static_cast<uint32_t>(value);
    const std::string number = FieldText(table, fields.number, kNumberTextCap);
    int letter = 0;
    // A letter field wins even when empty (letter stays 0); only without one is the number text
    // itself searched.
    if (fields.letter >= 0) {
        const std::string text = FieldText(table, fields.letter);
        if (!text.empty())
            letter = HouseLetterIndex(text[0]);
    } else if (table.GetFieldType(fields.number) == 'C' && !number.empty()) {
        const char last = number.back();
        if ((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z'))
            letter = HouseLetterIndex(last);
    }
    return MakeAddressKey(AtollC(number), letter, key);
}

// The layer's data through the reader, in the map's coordinates; null
// when there is no layer or its data do not open.
CFeatureSource* OpenLayerData(CLayer* layer, CLayerReader& reader, const CDrelDoc& document)
{
    // Short-circuit: a null layer never reaches the reader.
    if (!layer || !reader.OpenLayer(layer))
        return nullptr;
    // Points read afterwards come in the map's coordinates, which the overlays and the address
    // table use.
    reader.GetSource()->SetReadConverter(document.GetGeoToMapConverter());
    return reader.GetSource();
}

} // namespace

bool CStreetLookup::LoadStreetNames()
{
    CLayer* layer = m_document.GetStreetsLayer();
    CWaitCursor wait;
    CLayerReader reader;
    CFeatureSource* data = OpenLayerData(layer, reader, m_document);
    if (!data)
        return false;
    CFeatureSource& source = *data;
    const CDbfTable& table = source.GetTable();
    // Street names come from the layer's id field; its absence is the only failure here that shows
    // a message.
    const int nameField = FindNamedField(table, layer->GetIdField());
    if (nameField < 0) {
        AppMessageBox(kNoNameField);
        return false;
    }
    // The city field is optional: at -1 every record reads an empty city, so all streets share one
    // city entry "" at index 0.
    const int cityField = FindNamedField(table, m_document.Settings().cityNameField);

    // The three street vectors grow together below and stay the same length; streetCities[i]
    // indexes cities.
    m_lists.streetNames.clear();
    m_lists.streetRecords.clear();
    m_lists.streetCities.clear();
    m_lists.cities.clear();
    std::string previousCity;
    int32_t city = -1;
    while (source.MoveNext()) {
        std::string name = FieldText(table, nameField);
        // Unnamed records are skipped, so positions in these lists are not record numbers;
        // streetRecords keeps the record numbers.
        if (name.empty())
            continue;
        std::string cityName = FieldText(table, cityField);
        // The lookup runs only when the city text differs exactly from the previous record's; the
        // match itself ignores case, so case variants join the city's first spelling.
        if (city < 0 || cityName != previousCity) {
            // Records of one city tend to stand together; the list is searched from its end.
            auto& cities = m_lists.cities;
            auto it = std::find_if(cities.rbegin(), cities.rend(),
                                   [&](const std::string& c) { return EqualsNoCase1257(c, cityName); });
            if (it == cities.rend()) {
                cities.push_back(cityName);
                city = static_cast<int32_t>(cities.size() - 1);
            } else {
                // Reverse iterator to forward index: with 5 cities and a match at rbegin()+1,
                // rend()-it is 4, minus 1 gives 3, the fourth city.
                city = static_cast<int32_t>(cities.rend() - it - 1);
            }
            previousCity = std::move(cityName);
        }
        m_lists.streetNames.push_back(std::move(name));
        m_lists.streetRecords.push_back(source.GetCurrentRecord());
        m_lists.streetCities.push_back(city);
    }
    return true;
}

bool CStreetLookup::FillCityStreetCombos(bool streetsOnly)
{
    // Without a street box nothing is filled or enabled and the result is false.
    IDocumentHost& host = DocumentHost();
    IToolbarBox* streets = host.GetAddressBox(AddressBox::kStreet);
    if (!streets)
        return false;
    const CMapSettings& settings = m_document.Settings();
    streets->ResetContent();
    // House-number search needs both layers, so the box is enabled only when both are configured.
    host.EnableAddressBox(AddressBox::kHouseNumber,
                          !settings.streetsLayer.empty() && !settings.addressesLayer.empty());
    IToolbarBox* cities = host.GetAddressBox(AddressBox::kCity);

    if (streetsOnly) {
        // -2 matches no stored city, because every stored city index is 0 or more; no city box or
        // no choice thus gives an empty street list.
        AddStreetsToBox(cities && cities->GetCurSel() >= 0 ? cities->GetItemData(cities->GetCurSel()) : -2);
    } else {
        if (cities) {
            cities->ResetContent();
            // Marking the boxes as this document's lets OnMapFrameActivate skip a refill while
            // they still show it.
            cities->SetOwnerDocument(&m_document);
        }
        streets->SetOwnerDocument(&m_document);
        host.EnableAddressBox(AddressBox::kCity, !settings.cityNameField.empty());
        host.EnableAddressBox(AddressBox::kStreet, !settings.streetsLayer.empty());
        if (!settings.cityNameField.empty()) {
            // Lists load lazily; while the city list stays empty (no named records), every full
            // fill reads the layer again.
            if (m_lists.cities.empty())
                LoadStreetNames();
            if (cities) {
                for (size_t i = 0; i < m_lists.cities.size(); ++i)
                    cities->AddString(m_lists.cities[i], static_cast<intptr_t>(i));
                if (cities->GetCount() > 0)
                    cities->SetCurSel(0);
            }
            AddStreetsToBox(cities && cities->GetCurSel() >= 0 ? cities->GetItemData(cities->GetCurSel()) : -2);
        } else if (!settings.streetsLayer.empty()) {
            // Without a city field the street box lists every named record, read from the layer
            // rather than from m_lists.
            AddNamedRecordsToBox();
        }
    }
    // The prompt text is set after filling, whichever branch ran.
    streets->SetText(LoadString(kEnterStreet));
    return streets->GetCount() > 0;
}

void CStreetLookup::AddStreetsToBox(int64_t city)
{
    // A linear pass over the parallel lists keeps the streets of one city, each paired with its
    // record number.
    std::vector<CNameEntry> items;
    for (size_t i = 0; i < m_lists.streetNames.size(); ++i)
        if (m_lists.streetCities[i] == city)
            items.push_back({m_lists.streetNames[i], m_lists.streetRecords[i]});
    // Runs even with no items, so the folded index is always reset to match the box.
    MergeEqualNames(items);
}

void CStreetLookup::AddNamedRecordsToBox()
{
    std::vector<CNameEntry> items;
    if (CLayer* layer = m_document.GetStreetsLayer()) {
        CWaitCursor wait;
        CLayerReader reader;
        // No read converter is set: only names are read here, no coordinates.
        if (reader.OpenLayer(layer)) {
            CFeatureSource& source = *reader.GetSource();
            const int nameField = FindNamedField(source.GetTable(), layer->GetIdField());
            if (nameField < 0) {
                AppMessageBox(kNoNameField);
            } else {
                while (source.MoveNext())
                    if (std::string name = FieldText(source.GetTable(), nameField); !name.empty())
                        items.push_back({std::move(name), source.GetCurrentRecord()});
            }
        }
    }
    MergeEqualNames(items);
}

void CStreetLookup::MergeEqualNames(std::vector<CNameEntry>& items)
{
    // The search treats the records of one name as one street.
    SortNameEntries(items);
    // The folded index is replaced on every fill, so it describes the street box's current items
    // only.
    CFoldedPairs merged;
    FoldEqualNames(items, &merged);
    m_lists.merged = CFoldedIndex(merged);
    // Items go into the box in the order the sort and fold leave them, each with its record number
    // as item data.
    if (IToolbarBox* streets = DocumentHost().GetAddressBox(AddressBox::kStreet))
        for (const CNameEntry& item : items)
            streets->AddString(item.text, item.record);
}

bool CStreetLookup::LoadAddressTable(CAddressTable& table, int64_t streetCode)
{
    // Cleared first, so every false return leaves an empty table.
    table.clear();
    CLayerReader reader;
    CFeatureSource* data = OpenLayerData(m_document.GetAddressesLayer(), reader, m_document);
    if (!data)
        return false;
    CFeatureSource& source = *data;
    const CMapSettings& s = m_document.Settings();
    const CDbfTable& fields = source.GetTable();
    // The second set describes the other street of a corner house; unconfigured, its fields are -1
    // and ReadAddress rejects it.
    const CAddressFields sets[2] = {
        {FindNamedField(fields, s.streetCodeField), FindNamedField(fields, s.numField),
         FindNamedField(fields, s.letterField)},
        {FindNamedField(fields, s.streetCodeField2), FindNamedField(fields, s.numField2),
         FindNamedField(fields, s.letterField2)},
    };
    // Only the first set is required; the second is used when present.
    if (sets[0].code < 0 || sets[0].number < 0)
        return false;
    CWaitCursor wait;
    CMapPoint point;
    while (source.ReadNextPoint(point)) {
        // Points without a readable record are skipped.
        const CDbfTable* record = source.GetRecordTable(source.GetCurrentRecord());
        if (!record)
            continue;
        // A point can add two entries: a corner house at code 5 and code 8 gives both with
        // streetCode 0, only the code-8 one with streetCode 8.
        for (const CAddressFields& set : sets) {
            uint32_t code, key;
            if (!ReadAddress(*record, set, code, key))
                continue;
            // A one-street table keeps only that street, not the other street of a corner house.
            if (streetCode >= 1 && code != streetCode)
                continue;
            table.push_back({point, code, key});
        }
    }
    // Sorted after all points are in; the lookup in FindAddress works on this order.
    SortAddressTable(table);
    return true;
}

bool CStreetLookup::CollectStreetAddresses(int64_t streetCode, std::string_view text, CAddressResult& result)
{
    // Reset first, so every false return leaves a default result.
    result = CAddressResult();
    // The range matches the uint32_t cast passed to FindAddress below.
    if (m_document.Settings().addressesLayer.empty() || streetCode < 1 || streetCode > UINT32_MAX)
        return false;
    CAddressTable table;
    if (!LoadAddressTable(table, streetCode))
        return false;
    return FindAddress(table, static_cast<uint32_t>(streetCode), text, result);
}

void CStreetLookup::LabelStreetAddresses(int64_t streetCode, CDrelView& view)
{
    const CMapSettings& s = m_document.Settings();
    if (streetCode < 1 || s.addressesLayer.empty())
        return;
    CLayer* layer = m_document.GetAddressesLayer();
    CLayerReader reader;
    CFeatureSource* data = OpenLayerData(layer, reader, m_document);
    if (!data)
        return;
    CFeatureSource& source = *data;
    const CDbfTable& fields = source.GetTable();
    const int code = FindNamedField(fields, s.streetCodeField);
    const int number = FindNamedField(fields, s.numField);
    if (code < 0 || number < 0) {
        // When both fields are configured, the message names the missing one (the code field when
        // both are missing); otherwise it says the address fields are not set.
        if (!s.streetCodeField.empty() && !s.numField.empty())
            AppMessageBox(LoadStringArgs(kFieldMissing, layer->GetName(), code < 0 ? s.streetCodeField : s.numField),
                          MB_OK, kFieldMissing);
        else
            AppMessageBox(kNoAddressFields);
        return;
    }
    const int letter = FindNamedField(fields, s.letterField);
    const int code2 = FindNamedField(fields, s.streetCodeField2);
    const int number2 = FindNamedField(fields, s.numField2);
    const int letter2 = FindNamedField(fields, s.letterField2);
    CWaitCursor wait;
    CMapPoint point;
    while (source.ReadNextPoint(point)) {
        const CDbfTable* record = source.GetRecordTable(source.GetCurrentRecord());
        if (!record)
            continue;
        std::string label;
        // The first set is tried first, the second only when its code field exists; missing number
        // or letter fields give empty text, so the label may be just the number.
        if (AtollC(FieldText(*record, code)) == streetCode)
            label = FieldText(*record, number) + FieldText(*record, letter);
        else if (code2 >= 0 && AtollC(FieldText(*record, code2)) == streetCode)
            label = FieldText(*record, number2) + FieldText(*record, letter2);
        else
            continue;
        // One overlay is added per matching point; overlays already in the view are kept.
        view.AddOverlay(std::make_unique<CTextOverlay>(point, std::move(label), 0));
    }
}

int64_t CStreetLookup::GetStreetCode(int record)
{
    // Returns 0 silently when CodeField is unset or the layer does not open; only a missing field
    // brings a message.
    const std::string& field = m_document.Settings().codeField;
    if (field.empty())
        return 0;
    CLayer* layer = m_document.GetStreetsLayer();
    CLayerReader reader;
    CFeatureSource* data = OpenLayerData(layer, reader, m_document);
    if (!data)
        return 0;
    CFeatureSource& source = *data;
    const int index = source.GetTable().FindField(field);
    if (index < 0) {
        AppMessageBox(LoadStringArgs(kFieldMissing, layer->GetName(), field), MB_OK, kFieldMissing);
        return 0;
    }
    const CDbfTable* table = source.GetRecordTable(record);
    // The record is read by its number, not by scanning; an unreadable record gives 0.
    return table ? AtollC(FieldText(*table, index)) : 0;
}

void CStreetLookup::OnMapFrameActivate(bool active)
{
    if (!active)
        return;
    IDocumentHost& host = DocumentHost();
    // Refills only when the street box was last filled for another document.
    if (IToolbarBox* streets = host.GetAddressBox(AddressBox::kStreet);
        streets && streets->GetOwnerDocument() != &m_document)
        FillCityStreetCombos(false);
    IAdminSearchSettings* admin = m_document.GetAdminSearchSettings();
    // Counties are refilled only when the bar currently shows another document's settings.
    if (admin && host.HasAdminSearchBar() && host.GetAdminSearchBarSettings() != admin)
        admin->FillCounties(m_document);
    // Bookmarks are refilled on every activation.
    m_document.FillBookmarkCombo();
}

void CStreetLookup::OnAdminComboSelChange(int id)
{
    IAdminSearchSettings* admin = m_document.GetAdminSearchSettings();
    if (!admin)
        return;
    // Each choice refills only the next level down; a settlement choice refills the streets, and
    // other ids are ignored.
    switch (id) {
    case kCountyBox:
        admin->FillMunicipalities(m_document);
        break;
    case kMunicipalityBox:
        admin->FillWards(m_document);
        break;
    case kWardBox:
        admin->FillSettlements(m_document);
        break;
    case kSettlementBox:
        admin->FillStreets(m_document);
        break;
    default:
        break;
    }
}
