/*
 * Writes a demo map with 40 streets into a temporary directory of the test's own and installs the
 * main frame's bars and the search dialogs, so tests may change the map's files. StartOnCopy opens
 * that map and lets events settle; MapWindow, View and Document then reach the active map. The
 * destructor stops the program and clears the hooks it set.
 */
#pragma once

// The program with the search part over a copy of the demo town of the
// test's own, for tests that change the map's files.
#include "tests/shell/widgets/app/AppFixture.h"

#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "search/widgets/SearchInstall.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tools/demo/DemoMapWriter.h"

#include <QCoreApplication>

#include <string>

class CDemoCopyFixture : public CAppFixture {
protected:
    CDemoCopyFixture()
    {
        InstallMainFrameBars();
        InstallSearchDialogs(app);
        CDemoOptions options;
        options.streets = 40;
        std::string error;
        EXPECT_TRUE(MakeDemoMap(mapDir.Path(), options, error)) << error;
    }
    ~CDemoCopyFixture() override
    {
        Stop();
        MainFrameHooks().makeBars = nullptr;
        MainFrameHooks().makeObjectInfo = nullptr;
        CMapFrame::Hooks().boxes = {};
    }

    CMapFrame* MapWindow() const { return dynamic_cast<CMapFrame*>(frame->ActiveChild()); }
    QWidget* ViewWidget() const { return MapWindow()->GetViewWidget(); }
    CDrelView& View() const { return *MapWindow()->GetMapView(); }
    CDrelDoc& Document() const { return *frame->GetActiveMapDocument(); }
    void Settle()
    {
        // Several passes let events that are posted while others are handled run too; a single
        // pass could leave them queued.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    bool StartOnCopy()
    {
        if (!Start({mapDir.File(CDemoMapWriter::kMapFile)}) || !MapWindow())
            return false;
        Settle();
        return true;
    }

    CTempDir mapDir;
};
