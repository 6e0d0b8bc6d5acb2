// The program itself (its executable, on the offscreen platform) ending on
// SIGTERM, as a logout ends it: a street's dragged vertex is asked for as
// Exit asks (Yes writes it, No drops it, Cancel keeps the program), and a
// new point whose window is still open is taken back. A stand-in user
// loaded into the program (driver/) makes the edit and answers.
#include "core/Shape.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "tests/layers/LayerFileSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/DemoMapWriter.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Objects = std::map<int, std::vector<CMapPoint>>;


class ProgramSignalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NeedGuiApplication();
        CDemoOptions options;
        options.streets = 40;
        std::string error;
        ASSERT_TRUE(MakeDemoMap(mapDir.Path(), options, error)) << error;
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The program on the demo map with the driver's script and answers.
    void Start(const char* script, const std::vector<int>& answers)
    {
        QStringList ids;
        for (const int id : answers)
            ids << QString::number(id);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_PLUGIN_PATH", DREL_DRIVER_PLUGINS);
        environment.insert("QT_QPA_GENERIC_PLUGINS", "dreldriver");
        environment.insert("DREL_DRIVER_SCRIPT", script);
        environment.insert("DREL_DRIVER_ANSWERS", ids.join(','));
        // The program's settings and files of its own stay in the test's folder.
        environment.insert("HOME", QString::fromStdString(home.Path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.File("config")));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home.File("data")));
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        program.setProcessEnvironment(environment);
        program.start(DREL_PROGRAM, {QString::fromStdString(mapDir.File(CDemoMapWriter::kMapFile))});
        ASSERT_TRUE(program.waitForStarted());
    }
    // The driver's next line that starts with the word; empty when the
    // driver failed or the program ended first (or said nothing for two
    // minutes).
    std::string Await(const std::string& word)
    {
        for (;;) {
            while (program.canReadLine()) {
                const std::string line = program.readLine().trimmed().toStdString();
                said.push_back(line);
                if (line.rfind("failed", 0) == 0)
                    return std::string();
                if (line == word || line.rfind(word + " ", 0) == 0)
                    return line;
            }
            if (program.state() == QProcess::NotRunning || !program.waitForReadyRead(120000))
                return std::string();
        }
    }
    void Terminate() { ::kill(static_cast<pid_t>(program.processId()), SIGTERM); }
    // Ended of itself with 0, the sanitizers silent.
    void ExpectCleanEnd()
    {
        ASSERT_TRUE(program.waitForFinished(120000));
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
        EXPECT_EQ(errors.find("ERROR: AddressSanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
    static std::string Question()
    {
        return "modal 0 " + Cp1257ToUtf8(LoadStringArg(2003, Utf8ToCp1257("Gatvės")));
    }

    CTempDir mapDir;
    CTempDir home;
    QProcess program;
    std::vector<std::string> said;
};

// "ready <record> <x y>..." as the record and the points.
void ParseReady(const std::string& line, int& record, std::vector<CMapPoint>& points)
{
    std::istringstream in(line.substr(6));
    in >> record;
    CMapPoint p;
    while (in >> p.x >> p.y)
        points.push_back(p);
}

} // namespace

TEST_F(ProgramSignalsTest, SigtermAsksForADraggedVertexAsExitDoes)
{
    const struct {
        const char* name;
        std::vector<int> answers;
        bool refusedFirst;
        bool written;
    } cases[] = {
        {"Taip", {IDYES}, false, true},
        {"Ne", {IDNO}, false, false},
        // Cancel keeps the program and the edit; the next SIGTERM asks again.
        {"Atšaukti, then Ne", {IDCANCEL, IDNO}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        ASSERT_NO_FATAL_FAILURE(Start("reshape", c.answers));
        const std::string ready = Await("ready");
        ASSERT_FALSE(ready.empty()) << ::testing::PrintToString(said);
        int record = -1;
        std::vector<CMapPoint> edited;
        ParseReady(ready, record, edited);
        const std::string streets = mapDir.File("gatves.gdb");
        Objects before = FileObjects(streets, false);
        ASSERT_TRUE(before.count(record));
        ASSERT_NE(before[record], edited);

        Terminate();
        std::string asked = Await("modal");
        EXPECT_EQ(asked, Question());
        if (c.refusedFirst) {
            EXPECT_EQ(Await("running"), "running") << ::testing::PrintToString(said);
            EXPECT_EQ(program.state(), QProcess::Running);
            EXPECT_EQ(FileObjects(streets, false), before);
            Terminate();
            asked = Await("modal");
            EXPECT_EQ(asked, Question());
        }
        ExpectCleanEnd();
        Objects after = FileObjects(streets, false);
        ASSERT_TRUE(after.count(record));
        if (c.written) {
            ASSERT_EQ(after[record].size(), edited.size());
            for (size_t i = 0; i < edited.size(); ++i) {
                EXPECT_NEAR(after[record][i].x, edited[i].x, 1e-6) << i;
                EXPECT_NEAR(after[record][i].y, edited[i].y, 1e-6) << i;
            }
            after.erase(record);
            before.erase(record);
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(ProgramSignalsTest, SigtermTakesBackANewPointWhoseWindowIsOpen)
{
    const std::string addresses = mapDir.File("adresai.gdb");
    const Objects before = FileObjects(addresses, true);
    ASSERT_FALSE(before.empty());
    ASSERT_NO_FATAL_FAILURE(Start("point", {}));
    ASSERT_FALSE(Await("ready").empty()) << ::testing::PrintToString(said);
    // The point is in the file while its window is open.
    const std::string window = Await("modal");
    ASSERT_FALSE(window.empty()) << ::testing::PrintToString(said);
    EXPECT_EQ(FileObjects(addresses, true).size(), before.size() + 1);

    Terminate();
    ExpectCleanEnd();
    // The point is gone as Cancel takes it (its record form, which follows
    // a cancelled address window, is cancelled too); nothing was asked.
    const size_t seen = said.size();
    while (program.canReadLine())
        said.push_back(program.readLine().trimmed().toStdString());
    for (size_t i = seen; i < said.size(); ++i)
        EXPECT_EQ(said[i].rfind("modal 0", 0), std::string::npos) << said[i];
    EXPECT_EQ(FileObjects(addresses, true), before);
}
