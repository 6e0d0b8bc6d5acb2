/*
 * Wires routing into the application. InstallRouting installs road routing and the distance
 * calculator, sets the planning-task dialog hook and the maker of each view's route points, and
 * registers two command sets for map frames once. The route commands work through the CRoutePoints
 * of the frame's map view: compute, clear, save the computed legs into a chosen layer, and plan
 * client visits over the active point layer. Each update handler enables its command only when
 * what the command needs is present.
 */
#include "routing/widgets/RoutingInstall.h"

#include "core/Shape.h"
#include "layers/Layer.h"
#include "mapdoc/DrelView.h"
#include "platform/UserServices.h"
#include "routing/PlanningTask.h"
#include "routing/RoadRouting.h"
#include "routing/RoutePoints.h"
#include "routing/SaveRoute.h"
#include "routing/widgets/PlanningTaskDlg.h"
#include "routing/widgets/NetworkCommands.h"
#include "routing/widgets/SaveRouteDlg.h"
#include "shell/CommandRegistry.h"
#include "shell/widgets/MapFrame.h"

#include <vector>

namespace {

enum RouteCommand : int {
    kCmdComputeRoute = 30035,
    kCmdClearRoute = 30036,
    kCmdSaveRoute = 30620,
    kCmdClientVisits = 30279,
};

// Message ids for a missing active layer and for one that is not a point layer.
constexpr int kNoLayer = 1022;
constexpr int kNotPointLayer = 1060;

// The view's route points when they have legs to save.
CRoutePoints* ComputedRoute(CMapFrame& frame)
{
    CDrelView* view = frame.GetMapView();
    auto* points = view ? dynamic_cast<CRoutePoints*>(view->GetRoutePoints()) : nullptr;
    // dynamic_cast gives null when the view's route points are not CRoutePoints. A route with no
    // legs counts as nothing to save.
    return points && points->GetLegCount() > 0 ? points : nullptr;
}

void SaveRoute(CMapFrame& frame)
{
    CRoutePoints* points = ComputedRoute(frame);
    if (!points)
        return;
    // The legs are passed by address.
    std::vector<const CShape*> legs;
    for (int i = 0; i < points->GetLegCount(); ++i)
        legs.push_back(&points->GetLeg(i));
    CDrelDoc& document = frame.GetMapDocument();
    // The target layer is asked for through this callback. It runs the save dialog and gives null
    // on Cancel, or else the layer of the name chosen, made when it is missing.
    SaveComputedRoute(document, legs, [&]() -> CLayer* {
        CSaveRouteDlg dialog(document, &frame);
        if (dialog.DoModal() != IDOK)
            return nullptr;
        return dialog.GetOrCreateLayer();
    });
}

bool IsPointLayer(const CLayer* layer)
{
    // A group layer is refused even when its type is point.
    return layer && layer->GetType() == CLayer::kPoint && !layer->HasFlag(CLayer::kGroup);
}

void PlanClientVisits(CMapFrame& frame)
{
    // A missing layer and a wrong kind of layer get different messages.
    CLayer* layer = frame.GetActiveLayer();
    if (!layer) {
        AppMessageBox(kNoLayer, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!IsPointLayer(layer)) {
        AppMessageBox(kNotPointLayer, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (CDrelView* view = frame.GetMapView())
        if (CRoutePoints* points = RoutePointsOf(*view))
            points->RunRoundTrip(*layer, *view);
}

void AddRouteCommands(CMapFrame& frame, CCommandTable& c)
{
    // The shared update handler enables a command whenever the frame has a map view.
    const auto withView = [&frame](CCommandState& state) { state.Enable(frame.GetMapView() != nullptr); };
    c.On(kCmdComputeRoute, [&frame] {
        CDrelView* view = frame.GetMapView();
        if (!view)
            return;
        // What earlier searches and tools marked would stand over the route.
        view->ClearOverlays();
        if (CRoutePoints* points = RoutePointsOf(*view))
            points->ComputeRoute(*view);
    });
    c.OnUpdate(kCmdComputeRoute, withView);
    c.On(kCmdClearRoute, [&frame] {
        if (CDrelView* view = frame.GetMapView())
            if (CRoutePoints* points = RoutePointsOf(*view))
                points->Clear(*view);
    });
    c.OnUpdate(kCmdClearRoute, withView);
    c.On(kCmdSaveRoute, [&frame] { SaveRoute(frame); });
    // Saving is enabled only while the view holds a route with legs.
    c.OnUpdate(kCmdSaveRoute, [&frame](CCommandState& state) { state.Enable(ComputedRoute(frame) != nullptr); });
    c.On(kCmdClientVisits, [&frame] { PlanClientVisits(frame); });
    // The same test as PlanClientVisits, so the menu item greys out rather than showing the
    // messages.
    c.OnUpdate(kCmdClientVisits, [&frame](CCommandState& state) {
        state.Enable(frame.GetMapView() != nullptr && IsPointLayer(frame.GetActiveLayer()));
    });
}

} // namespace

void InstallRouting()
{
    InstallRoadRouting();
    // The hook returns 1 when the dialog ends with OK and 0 otherwise.
    PlanningTaskDialog() = [](CPlanningTask& task) { return CPlanningTaskDlg(task).DoModal() == IDOK ? 1 : 0; };
    SetRoutePointsMaker([](CDrelView&) -> std::unique_ptr<IRoutePoints> { return std::make_unique<CRoutePoints>(); });
    InstallDistanceCalculator();
    // A function-local static runs the registration once. Calling InstallRouting again resets the
    // hooks but does not add the command sets twice.
    static const bool registered = [] {
        CCommandRegistry<CMapFrame>::Instance().Add(AddRouteCommands);
        CCommandRegistry<CMapFrame>::Instance().Add(AddNetworkCommands);
        return true;
    }();
    (void)registered;
}
