/*
 * Batch routing work for CRoutePoints: a distance matrix between the named points of a layer,
 * which may be a point file opened for the purpose, and a check of the road network whose dead
 * ends become the route's points. Both build a CRouteNetwork from the document's settings and hand
 * it m_source when one is set. Each entry returns 1 when it finishes and 0 when the user cancels
 * or a step fails.
 */
#include "routing/RoutePoints.h"

#include "layers/Layer.h"
#include "layers/LayerQueries.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/UserServices.h"
#include "routing/DistanceTable.h"
#include "routing/RouteNetwork.h"

#include <vector>

namespace {
constexpr int kCannotOpen = 1007;
}

int CRoutePoints::ComputeDistanceMatrix(CLayer& layer, const std::string& resultsPath, CDrelView& view, bool ask)
{
    // Without asking, the whole matrix is computed. With ask, Cancel ends with 0, Yes keeps full
    // true and No passes full as false to both the network and the table writer.
    bool full = true;
    if (ask) {
        const int answer = AppMessageBox(
            Utf8ToCp1257("Skaičiuoti visą matricą? Pasirinkite:\n\"Taip\" - jeigu norite skaičiuoti visą matricą,\n"
                         "\"Ne\" - jeigu norite skaičiuoti atstumus tik iki pirmojo taško."),
            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 0;
        full = answer == IDYES;
    }
    CWaitCursor wait;
    const CDrelDoc& document = view.GetDocument();
    std::vector<CNamedPoint> named;
    // Points are read in map coordinates through the document's converter; fewer than two give no
    // pair to measure, so 0 comes back without a message.
    if (!layer.GetNamedPoints(named, document.GetGeoToMapConverter()) || named.size() < 2)
        return 0;
    // points and names stay parallel by index, so row i of the costs and of the table belongs to
    // named[i]. Names are moved out because named is not read again.
    std::vector<CMatrixPoint> points(named.size());
    std::vector<std::string> names(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        points[i].given = CMapPoint(named[i].x, named[i].y);
        names[i] = std::move(named[i].name);
    }
    CRouteNetwork network;
    if (!network.LoadSettings(document))
        return 0;
    if (m_source)
        network.SetLayerSource(m_source);
    CCostMatrix costs;
    if (!network.ComputeDistanceMatrix(points, full, costs))
        return 0;
    // The writer gets the document's kilometre distance between two map points alongside the
    // network costs.
    auto km = [&document](const CMapPoint& a, const CMapPoint& b) { return document.GetDistanceKm(a, b); };
    return WriteDistanceTable(resultsPath, names, points, costs, full, km) ? 1 : 0;
}

int CRoutePoints::RouteImportedPoints(const std::string& pointsPath, const std::string& resultsPath, CDrelView& view)
{
    // The reader does not say why a file is missing; no question is asked about one.
    if (!PathExists(pointsPath)) {
        // The message names the path that was not found.
        AppMessageBoxArg(kCannotOpen, pointsPath);
        return 0;
    }
    // An unnamed point layer over the file; the full-or-first question is always asked here.
    CLayer layer(std::string(), pointsPath, CLayer::kPoint);
    return ComputeDistanceMatrix(layer, resultsPath, view, true);
}

int CRoutePoints::CheckNetwork(CDrelView& view)
{
    CRouteNetwork network;
    if (!network.LoadSettings(view.GetDocument()))
        return 0;
    if (m_source)
        network.SetLayerSource(m_source);
    std::vector<CMapPoint> deadEnds;
    {
        CWaitCursor wait;
        // The wait cursor lives only for the check, so it is gone before any message box appears.
        if (!network.CheckConnectivity(deadEnds))
            return 0;
    }
    // Fewer than two dead ends count as no errors.
    if (deadEnds.size() < 2) {
        AppMessageBox(Utf8ToCp1257("Klaidų nėra."));
        return 1;
    }
    // The current route is wiped and the window repainted before the dead ends are stored as new
    // points.
    view.SetToolMode(0);
    ClearLegs(view);
    DeletePoints(view);
    view.UpdateWindow();
    const int serial = m_model.NextSerial();
    // The first dead end is both start and finish under one serial. Each further dead end k
    // becomes point kFirstIntermediate + k - 1 with its own serial, e.g. three dead ends give
    // start and finish at deadEnds[0] and intermediates at offsets 0 and 1.
    m_model.Store(CRoutePointsModel::kStart, deadEnds[0], serial);
    m_model.Store(CRoutePointsModel::kFinish, deadEnds[0], serial);
    for (size_t k = 1; k < deadEnds.size(); ++k)
        m_model.Store(CRoutePointsModel::kFirstIntermediate + static_cast<int>(k) - 1, deadEnds[k],
                      m_model.NextSerial());
    // Points never drawn have no marker boxes to invalidate: drawn now, or
    // the user sees no answer at all.
    DrawMarkersOnWindow(view, 0, -1);
    return 1;
}
