/*
 * Checks the rules behind the map settings sheet: CMapLayerChoice pages that pick a layer of one
 * type and a layer field for each setting, the general page's ReadMapDefValues and
 * WriteMapDefValues, RecalcMapLimits, and the units offered for a new map. A layer test builds a
 * CMapLayerChoice over the CTownMap document and calls Fill to load its combos. It then acts as
 * the user through ChooseLayer and ChooseField, calls Leave so GetLayer and GetFields hold the
 * names chosen, and calls Apply to write them into doc.Settings(). General-page tests read the
 * values, change some, write them back and record the document's update hints with CHints.
 */
#include "settings/MapSheetRules.h"

#include "core/CoordConverter.h"
#include "mapdoc/DocumentObserver.h"
#include "shell/FieldText.h"
#include "tests/settings/TownMap.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The first item of every layer and field list, standing for no choice; the list texts are
// compared with strings passed through Utf8ToCp1257, so this one is too.
const std::string kNone = Utf8ToCp1257("<Nėra>");

// Gathers each field combo's selection, one per field of the page (six for routes and addresses,
// three for streets); 0 is kNone and -1 means that no item matches the stored name.
std::vector<int> Selections(const CMapLayerChoice& choice)
{
    std::vector<int> selections;
    for (int f = 0; f < MapLayerPageFieldCount(choice.GetPage()); ++f)
        selections.push_back(choice.GetFieldSelection(f));
    return selections;
}

// What a page does when it is shown and left without a change.
Texts VisitAndLeave(CMapLayerChoice& choice)
{
    // Fill loads the stored names into the combos and Leave reads them back, so the result shows
    // what a visit alone keeps or drops: the layer name first, then one entry per field.
    choice.Fill();
    choice.Leave();
    Texts stored = {choice.GetLayer()};
    stored.insert(stored.end(), choice.GetFields().begin(), choice.GetFields().end());
    return stored;
}

// Each test gets a fresh CTownMap, so settings changed through doc do not carry into the next
// test.
class MapSheetRulesTest : public ::testing::Test {
protected:
    CTownMap town;
    // Declared after town, so it binds to a document that is already built; doc and town.doc are
    // one object.
    CDrelDoc& doc = town.doc;
};

// Routes and streets both offer the two line layers and addresses only its own; the field counts
// are the ones Selections walks.
TEST_F(MapSheetRulesTest, EachPageListsTheLayersOfItsTypeAfterNone)
{
    const struct {
        MapLayerPage page;
        Texts layers;
        int fields;
    } cases[] = {
        {MapLayerPage::kRoutes, {kNone, "Keliai", Utf8ToCp1257("Gatvės")}, 6},
        {MapLayerPage::kStreets, {kNone, "Keliai", Utf8ToCp1257("Gatvės")}, 3},
        {MapLayerPage::kAddresses, {kNone, "Adresai"}, 6},
    };
    for (const auto& c : cases) {
        CMapLayerChoice choice(c.page, doc);
        choice.Fill();
        EXPECT_EQ(choice.GetLayerItems(), c.layers) << static_cast<int>(c.page);
        EXPECT_EQ(MapLayerPageFieldCount(c.page), c.fields);
    }
}

TEST_F(MapSheetRulesTest, FieldsAreShownByAliasAndStoredByName)
{
    CMapLayerChoice routes(MapLayerPage::kRoutes, doc);
    routes.Fill();
    // Item 1 is Keliai, the routes layer that the stored settings name.
    EXPECT_EQ(routes.GetLayerSelection(), 1);
    EXPECT_TRUE(routes.FieldsEnabled());
    // The memo field is no field to choose.
    EXPECT_EQ(routes.GetFieldItems(), (Texts{kNone, "FNODE", "TNODE", "Ilgis, m", "KRYPTIS", "SVORIS", "SVARBA"}));
    // Every stored name is found, each at its own item: field f selects item f + 1.
    EXPECT_EQ(Selections(routes), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Item 2 is TNODE, so the first field now repeats the second; the duplicate is kept, not
    // refused.
    routes.ChooseField(0, 2);
    routes.Leave();
    // Leave gives field names, not the captions shown: the item shown as "Ilgis, m" is stored as
    // ILGIS.
    EXPECT_EQ(routes.GetFields(), (Texts{"TNODE", "TNODE", "ILGIS", "KRYPTIS", "SVORIS", "SVARBA"}));
    routes.Apply(doc);
    EXPECT_EQ(doc.Settings().fromNodeField, "TNODE");
    EXPECT_EQ(doc.Settings().arcLengthField, "ILGIS");
}

TEST_F(MapSheetRulesTest, StoredNamesAreFoundWhateverTheirLetterCase)
{
    doc.Settings().routesLayer = "KELIAI";
    doc.Settings().fromNodeField = "fnode";
    CMapLayerChoice routes(MapLayerPage::kRoutes, doc);
    // The upper-case layer and lower-case field are both matched, and Leave writes the names in
    // the map's own case, Keliai and FNODE.
    EXPECT_EQ(VisitAndLeave(routes), (Texts{"Keliai", "FNODE", "TNODE", "ILGIS", "KRYPTIS", "SVORIS", "SVARBA"}));
}

TEST_F(MapSheetRulesTest, NoLayerDisablesTheFieldsWithNoneOnly)
{
    doc.Settings().streetsLayer.clear();
    CMapLayerChoice streets(MapLayerPage::kStreets, doc);
    streets.Fill();
    // An empty layer name selects kNone, not "no item".
    EXPECT_EQ(streets.GetLayerSelection(), 0);
    EXPECT_FALSE(streets.FieldsEnabled());
    EXPECT_EQ(streets.GetFieldItems(), Texts{kNone});
    EXPECT_EQ(Selections(streets), (std::vector<int>{0, 0, 0}));
    // Item 2 enables the fields and item 0 disables them again, so enabling follows the layer
    // selection alone.
    streets.ChooseLayer(2);
    EXPECT_TRUE(streets.FieldsEnabled());
    streets.ChooseLayer(0);
    EXPECT_FALSE(streets.FieldsEnabled());
    streets.Leave();
    // Leaving with kNone stores empty strings for the layer and for every field.
    EXPECT_EQ(streets.GetLayer(), "");
    EXPECT_EQ(streets.GetFields(), (Texts{"", "", ""}));
}

TEST_F(MapSheetRulesTest, ANewRoutingLayerClearsTheFieldsItLacks)
{
    CMapLayerChoice routes(MapLayerPage::kRoutes, doc);
    routes.Fill();
    routes.ChooseLayer(2); // the streets: only FNODE of the six
    // The list is rebuilt from the new layer's fields; FNODE, fourth there, is the only routing
    // field that layer has.
    EXPECT_EQ(routes.GetFieldItems(), (Texts{kNone, "PAV", "KODAS", "MIESTAS", "FNODE"}));
    // Field 0 keeps FNODE at its new item 4; the five names the streets lack drop to kNone.
    EXPECT_EQ(Selections(routes), (std::vector<int>{4, 0, 0, 0, 0, 0}));
    routes.ChooseLayer(1); // back: what the streets cleared stays cleared
    EXPECT_EQ(Selections(routes), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    routes.ChooseLayer(2);
    routes.Leave();
    // Apply writes the Gatvės layer with FNODE and five empty fields.
    routes.Apply(doc);
    const CMapSettings& s = doc.Settings();
    EXPECT_EQ(s.routesLayer, Utf8ToCp1257("Gatvės"));
    EXPECT_EQ((Texts{s.fromNodeField, s.toNodeField, s.arcLengthField, s.dirMaskField, s.weightField,
                     s.significanceField}),
              (Texts{"FNODE", "", "", "", "", ""}));
}

TEST_F(MapSheetRulesTest, WhatIsGoneShowsNoSelectionAndIsClearedOnlyByAVisit)
{
    // Both a layer and a field name that the town map does not have.
    doc.Settings().addressesLayer = "Senieji adresai";
    doc.Settings().codeField = "SENAS_KODAS";
    // A page never shown gives back what it was given.
    CMapLayerChoice unseen(MapLayerPage::kAddresses, doc);
    CMapLayerChoice unseenStreets(MapLayerPage::kStreets, doc);
    unseen.Apply(doc);
    // The streets page is applied as well, so an unvisited page's own fields are checked besides
    // the address ones.
    unseenStreets.Apply(doc);
    EXPECT_EQ(doc.Settings().addressesLayer, "Senieji adresai");
    EXPECT_EQ(doc.Settings().streetCodeField, "GKODAS");
    EXPECT_EQ(doc.Settings().codeField, "SENAS_KODAS");

    CMapLayerChoice addresses(MapLayerPage::kAddresses, doc);
    addresses.Fill();
    // A stored layer the map lacks selects no item at all, -1, unlike an empty name, which selects
    // kNone; the fields stay disabled.
    EXPECT_EQ(addresses.GetLayerSelection(), -1);
    EXPECT_FALSE(addresses.FieldsEnabled());
    // Leaving without a choice then clears the layer and all six fields: seven empty strings.
    EXPECT_EQ(VisitAndLeave(addresses), (Texts{"", "", "", "", "", "", ""}));

    CMapLayerChoice streets(MapLayerPage::kStreets, doc);
    streets.Fill();
    // PAV is found at item 1, the field whose stored name Gatvės lacks shows -1, and the last
    // field shows kNone.
    EXPECT_EQ(Selections(streets), (std::vector<int>{1, -1, 0}));
    // The visit keeps PAV and turns both the unmatched and the empty field into empty strings.
    EXPECT_EQ(VisitAndLeave(streets), (Texts{Utf8ToCp1257("Gatvės"), "PAV", "", ""}));
}

TEST_F(MapSheetRulesTest, AMapWithoutLineLayersOffersNoneOnly)
{
    CDrelDoc empty;
    empty.Settings().routesLayer = "Keliai";
    CMapLayerChoice routes(MapLayerPage::kRoutes, empty);
    routes.Fill();
    // Only kNone is listed, although a routes layer is stored.
    EXPECT_EQ(routes.GetLayerItems(), Texts{kNone});
    routes.ChooseLayer(0);
    routes.Leave();
    routes.Apply(empty);
    EXPECT_EQ(empty.Settings().routesLayer, "");
}

// ------------------------------------------------------------ general page

// Records the hints the document sends.
struct CHints : IDocumentObserver {
    // Registers in the constructor and unregisters in the destructor, so hints are recorded
    // exactly while the object lives; the tests scope it around the writes they watch.
    explicit CHints(CDrelDoc& doc) : doc(doc) { doc.AddObserver(this); }
    ~CHints() override { doc.RemoveObserver(this); }
    // Keeps every hint in arrival order, so comparing the whole vector also catches repeats.
    void OnUpdate(CDrelDoc&, uint32_t hint) override { hints.push_back(hint); }
    CDrelDoc& doc;
    std::vector<uint32_t> hints;
};

TEST_F(MapSheetRulesTest, UnitsAndTheCoordinateSystemChangeOnlyWhenAnotherUnitIsChosen)
{
    const struct {
        int units;
        int coordSystem;
        int shown;  // the combo's selection
        int chosen; // -1: nothing chosen
        int unitsAfter;
        int coordSystemAfter;
    } cases[] = {
        {kUnitsMetres, kCoordUtm, 1, 1, kUnitsMetres, kCoordUtm},     // kept in UTM
        {kUnitsMetres, kCoordTm96, 1, 1, kUnitsMetres, kCoordTm96},   // kept in LKS-92
        {kUnitsMetres, kCoordLocal, 1, 1, kUnitsMetres, kCoordLocal}, // kept in the local grid
        {kUnitsDegrees, 0, 0, 1, kUnitsMetres, kCoordTm},
        {kUnitsMetres, kCoordUtm, 1, 0, kUnitsDegrees, 0},
        {kUnitsKilometres, kCoordTm96, -1, -1, kUnitsKilometres, kCoordTm96},
        {kUnitsNauticalMiles, kCoordTm, -1, -1, kUnitsNauticalMiles, kCoordTm},
        {kUnitsKilometres, kCoordTm96, -1, 1, kUnitsMetres, kCoordTm},
        {kUnitsNauticalMiles, kCoordTm, -1, 0, kUnitsDegrees, 0},
    };
    for (const auto& c : cases) {
        // Both values are set at the start of each case, since the loop reuses one document.
        doc.Settings().mapUnits = c.units;
        doc.SetCoordSystem(c.coordSystem);
        CMapDefValues values = ReadMapDefValues(doc);
        EXPECT_EQ(values.units, c.shown) << c.units;
        // Only a selection that differs from the stored units changes anything. Metres sets
        // kCoordTm and degrees sets coordinate system 0, while -1 or the same unit keeps both;
        // kilometres chosen as metres loses kCoordTm96.
        values.units = c.chosen;
        WriteMapDefValues(values, doc);
        EXPECT_EQ(doc.Settings().mapUnits, c.unitsAfter) << c.units << " " << c.chosen;
        EXPECT_EQ(doc.GetCoordSystem(), c.coordSystemAfter) << c.units << " " << c.chosen;
    }
}

// The values as the page's fields show them and read them back; the
// empty extent's sides show as empty fields, which keep them.
CMapDefValues ThroughTheFields(CMapDefValues values)
{
    for (double* v : {&values.limits.left, &values.limits.top, &values.limits.right, &values.limits.bottom,
                      &values.optimScale})
        if (IsLimitShown(*v)) {
            // ParseRealField writes the parsed value back into *v, and it must succeed on every
            // text that FormatRealField gives.
            EXPECT_TRUE(ParseRealField(FormatRealField(*v), *v));
        }
    return values;
}

TEST_F(MapSheetRulesTest, UnchangedValuesStayExactlyAsStored)
{
    // These values have more significant digits than a short format would keep, so only an exact
    // round trip passes EXPECT_EQ.
    const CMapRect limits(582345.1234567890123, 6061234.987654321, 583999.00000000012, 6059000.1);
    for (const CMapRect& stored : {limits, CMapRect()}) {
        doc.Settings().limits = stored;
        doc.Settings().optimScale = 12345.678901234567;
        // Created inside the loop, so each pass records only its own write.
        CHints hints(doc);
        WriteMapDefValues(ThroughTheFields(ReadMapDefValues(doc)), doc);
        EXPECT_EQ(doc.Settings().limits, stored);
        EXPECT_EQ(doc.Settings().optimScale, 12345.678901234567);
        // Writing values equal to the stored ones sends no update hint.
        EXPECT_TRUE(hints.hints.empty());
    }
    EXPECT_EQ(doc.Settings().limits.left, DBL_MAX) << "the empty extent stays empty";
    EXPECT_FALSE(IsLimitShown(DBL_MAX));
    EXPECT_FALSE(IsLimitShown(-DBL_MAX));
    // Only the two extremes are hidden; a huge finite value is still shown.
    EXPECT_TRUE(IsLimitShown(1e300));
}

TEST_F(MapSheetRulesTest, AChangedExtentGoesToTheViews)
{
    // Name, scale and flags change too, yet exactly one kOverview hint arrives.
    CHints hints(doc);
    CMapDefValues values = ReadMapDefValues(doc);
    values.name = "Miestas";
    values.limits = CMapRect(1, 20, 10, 2);
    values.optimScale = 5000;
    values.autoLoad = 1;
    values.autoRecalcMapExtent = 0;
    WriteMapDefValues(values, doc);
    const CMapSettings& s = doc.Settings();
    EXPECT_EQ(s.name, "Miestas");
    EXPECT_EQ(s.limits, CMapRect(1, 20, 10, 2));
    EXPECT_EQ(s.optimScale, 5000);
    EXPECT_EQ(s.autoLoad, 1);
    EXPECT_EQ(s.autoRecalcMapExtent, 0);
    EXPECT_EQ(hints.hints, std::vector<uint32_t>{kHintOverview});
}

// A map in degrees measures a degree where the sheet puts its extent, and
// a map turned to degrees where its extent lies, as when it is reopened.
TEST_F(MapSheetRulesTest, MetresPerDegreeFollowTheExtentAndTheUnits)
{
    // One degree of longitude at latitude 55, centred on longitude 24: the centre of the extent
    // set below, since (21 + 27) / 2 = 24 and (56.5 + 53.5) / 2 = 55.
    const double x55 = 1000 * GreatCircleDistanceKm(23.5, 55, 24.5, 55);
    doc.Settings().mapUnits = kUnitsMetres;
    CMapDefValues values = ReadMapDefValues(doc);
    values.limits = CMapRect(21, 56.5, 27, 53.5);
    values.units = kUnitsDegrees;
    WriteMapDefValues(values, doc);
    EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeX(), x55);
    // The Y degree is measured along longitude 24, from 54.5 to 55.5.
    EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeY(), 1000 * GreatCircleDistanceKm(24, 54.5, 24, 55.5));

    // The units are already degrees now; the new extent centres on (0, 0), so the X degree is
    // measured on the equator.
    values.limits = CMapRect(-1, 1, 1, -1);
    WriteMapDefValues(values, doc);
    EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeX(), 1000 * GreatCircleDistanceKm(-0.5, 0, 0.5, 0));
}

TEST_F(MapSheetRulesTest, RecalculatingTakesTheLayersExtentWhenThereIsOne)
{
    CMapRect limits(1, 2, 3, 4);
    CDrelDoc empty;
    // With no layers there is no extent: the call returns false and limits is left as it was.
    EXPECT_FALSE(RecalcMapLimits(empty, limits));
    EXPECT_EQ(limits, CMapRect(1, 2, 3, 4));

    town.roads->SetExtent(CMapRect(100, 500, 300, 200));
    town.addresses->SetExtent(CMapRect(150, 650, 250, 250));
    // The fourth layer gets the streets' extent, which lies inside the others, so it does not
    // widen the result.
    for (CLayer* layer : {town.streets, doc.GetLayer(3)})
        layer->SetExtent(CMapRect(120, 400, 200, 300));
    EXPECT_TRUE(RecalcMapLimits(doc, limits));
    // The union of the extents: left min(100, 150, 120) = 100, top max(500, 650, 400) = 650, right
    // 300, bottom min(200, 250, 300) = 200.
    EXPECT_EQ(limits, CMapRect(100, 650, 300, 200));
}

TEST(NewMapUnits, TheLastChoiceOfTheRunIsOfferedAgain)
{
    // The value lasts for the whole run, so the test expects degrees at the start and sets degrees
    // back at the end for any test that follows.
    EXPECT_EQ(GetNewMapUnits(), kUnitsDegrees);
    SetNewMapUnits(kUnitsMetres);
    EXPECT_EQ(GetNewMapUnits(), kUnitsMetres);
    SetNewMapUnits(kUnitsDegrees);
}

} // namespace
