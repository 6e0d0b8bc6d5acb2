/*
 * Registers, once, a function that adds two export commands to a map frame's command table. The
 * first exports the frame's current map view through a save prompt and a settings editor. The
 * second writes the view as an HTML page and then passes the written path to the replaceable
 * opener below. Both handlers look up the map view each time they run and do nothing without one.
 */
#include "settings/widgets/ExportCommands.h"

#include "settings/HtmlExport.h"
#include "settings/MapExport.h"
#include "settings/widgets/HtmlExportDlg.h"
#include "settings/widgets/MapExportDlg.h"
#include "shell/CommandRegistry.h"
#include "shell/widgets/FilePrompt.h"
#include "shell/widgets/MapFrame.h"

namespace {

constexpr int kCmdExportMap = 30024;
constexpr int kCmdExportHtml = 30359;
constexpr char kHtmlFilter[] = "HTML File (*.htm,*html)|*.htm;*.html||";

void AddExportCommands(CMapFrame& frame, CCommandTable& table)
{
    // The handlers hold the frame by reference, so they rely on it living as long as the table
    // they are added to.
    table.On(kCmdExportMap, [&frame] {
        if (CDrelView* view = frame.GetMapView())
            ExportMap(*view, {[](std::string& path, int& index) { return PromptSaveFile(kMapExportFilter, index, {}, path); },
                              EditMapExportSettings});
    });
    table.On(kCmdExportHtml, [&frame] {
        if (CDrelView* view = frame.GetMapView())
            ExportMapToHtml(*view, {[](std::string& path) {
                                        // PromptSaveFile takes the filter index by reference, so a
                                        // local starts it at 1; whatever the prompt writes back is
                                        // dropped.
                                        int index = 1;
                                        return PromptSaveFile(kHtmlFilter, index, "html", path);
                                    },
                                    EditHtmlExportOptions,
                                    [](const std::string& path) {
                                        // An empty opener is checked first, because calling an
                                        // empty std::function throws instead of returning false.
                                        return HtmlPageOpener() && HtmlPageOpener()(path);
                                    }});
    });
    for (const int id : {kCmdExportMap, kCmdExportHtml})
        table.OnUpdate(id, [&frame](CCommandState& state) { state.Enable(frame.GetMapView() != nullptr); });
}

} // namespace

void RegisterExportCommands()
{
    // A function-local static is initialized once, so repeated calls add the handlers to the
    // registry only the first time.
    static const bool registered = [] {
        CCommandRegistry<CMapFrame>::Instance().Add(AddExportCommands);
        return true;
    }();
    (void)registered;
}

std::function<bool(const std::string& path)>& HtmlPageOpener()
{
    // Starts empty; callers must test it before calling.
    static std::function<bool(const std::string&)> opener;
    return opener;
}
