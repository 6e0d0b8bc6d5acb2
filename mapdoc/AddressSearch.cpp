/*
 * Finds and shows a street address typed in the toolbar. FindToolbarAddress reads the street and
 * house boxes, resolves the typed street to one list entry and hands that entry's street records
 * to ShowStreetAddress. FindStreetAddress chooses between a house point and the whole street,
 * asking the user when only a nearest house matched or the house was not found. It returns a
 * default-constructed result when the user declines. ShowFoundStreetAddress then marks the house
 * point or shows the street's records, and writes the address text to the message pane.
 */
#include "mapdoc/AddressSearch.h"

#include "layers/Layer.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/FoundObject.h"
#include "mapdoc/NameFolding.h"
#include "mapdoc/ViewHost.h"
#include "platform/UserServices.h"

namespace {

constexpr int kStreetNotFound = 1107;
constexpr int kShowNearestAddress = 2001;
constexpr int kShowStreetInstead = 2002;

} // namespace

bool FindToolbarAddress(CDrelView& view)
{
    IDocumentHost& host = DocumentHost();
    IToolbarBox* streets = host.GetAddressBox(AddressBox::kStreet);
    if (!streets)
        return false;
    const std::string streetText = streets->GetText();
    if (streetText.empty())
        return false;
    const IToolbarBox* houseBox = host.GetAddressBox(AddressBox::kHouseNumber);
    const std::string houseText = houseBox ? houseBox->GetText() : std::string();

    std::vector<std::string> entries;
    for (int i = 0; i < streets->GetCount(); ++i)
        entries.push_back(streets->GetItemText(i));
    // The typed text is matched against the list's entries and current selection; a negative item
    // ends the search with nothing shown.
    const int item = ResolveTypedName(entries, streets->GetCurSel(), streetText, kStreetNotFound);
    if (item < 0)
        return false;
    CDrelDoc& document = view.GetDocument();
    // The chosen item's data is used as a record number of the merged street list, whose records
    // are the shapes of that street.
    const auto record = static_cast<int32_t>(streets->GetItemData(item));
    return ShowStreetAddress(view, document.Streets().Lists().merged.Records(record), streetText, houseText);
}

std::string CStreetAddress::GetText() const
{
    return kind == kHouse ? streetText + " " + houseText : streetText;
}

CStreetAddress FindStreetAddress(CDrelDoc& document, const std::vector<int32_t>& streetRecords,
                                 const std::string& streetText, const std::string& houseText)
{
    CStreetAddress found;
    if (streetRecords.empty())
        return found;
    found.streetRecords = streetRecords;
    found.streetCode = document.GetStreetCode(streetRecords.front());
    found.streetText = streetText;
    found.houseText = houseText;
    if (!houseText.empty()) {
        // A code below 1 would look the number up on every street.
        if (found.streetCode > 0 && document.CollectStreetAddresses(found.streetCode, houseText, found.address)) {
            // Status 1 means only the nearest house on one side was found. The user is asked
            // first, and declining gives up the whole search rather than falling back to the
            // street.
            if (found.address.status == 1 && !AskYesNo(kShowNearestAddress))
                return {};
            found.kind = CStreetAddress::kHouse;
            return found;
        }
        // The number was not found on this street, or the street has no usable code, so the user
        // may take the whole street instead.
        if (!AskYesNo(kShowStreetInstead))
            return {};
    }
    found.kind = CStreetAddress::kStreet;
    return found;
}

bool ShowFoundStreetAddress(CDrelView& view, const CStreetAddress& found, bool zoom)
{
    CDrelDoc& document = view.GetDocument();
    if (found.kind == CStreetAddress::kHouse) {
        CFoundObject object;
        object.kind = 1;
        object.point = found.address.point;
        // Status 2 is a point interpolated between two houses, so it carries the typed number
        // rather than a neighbour's number.
        object.label = found.address.status == 2 ? found.houseText : found.address.text;
        view.ShowFoundObject(object, zoom);
        // After the overlays went, which empties the pane.
        ViewHost().SetMessageText(found.GetText());
        return true;
    }
    // Only the street kind has a layer to show; any other kind returns false.
    CLayer* layer = found.kind == CStreetAddress::kStreet ? document.GetStreetsLayer() : nullptr;
    if (!layer)
        return false;
    layer->ShowRecords(found.streetRecords, view, zoom);
    document.LabelStreetAddresses(found.streetCode, view);
    ViewHost().SetMessageText(found.GetText());
    return true;
}

bool ShowStreetAddress(CDrelView& view, const std::vector<int32_t>& streetRecords, const std::string& streetText,
                       const std::string& houseText)
{
    // A search from the toolbar always zooms to what it found.
    return ShowFoundStreetAddress(view, FindStreetAddress(view.GetDocument(), streetRecords, streetText, houseText),
                                  true);
}
