#include "platform/Process.h"

#include "platform/Codepage.h"
#include "platform/Path.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A program that writes each argument it gets on a line of its own.
class ProcessArguments : public ::testing::Test {
protected:
    ProcessArguments()
    {
        WriteWholeFile(Program(), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                                      ResolvePath(Output()) + "\"; done\n");
        chmod(ResolvePath(Program()).c_str(), 0755);
    }
    std::string Program() const { return dir.File("args.sh"); }
    std::string Output() const { return dir.File("args.txt"); }
    std::vector<std::string> Received() const
    {
        std::vector<std::string> lines;
        std::string text = PathExists(Output()) ? ReadWholeFile(Output()) : "";
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        RemoveFile(Output());
        return lines;
    }

    CTempDir dir;
};

TEST_F(ProcessArguments, AnArgumentVectorReachesTheProgramAsItStands)
{
    const std::vector<std::string> arguments = {"a b", "\"quoted\"", "-rf", "", Utf8ToCp1257("Šiauliai")};
    ASSERT_TRUE(StartProgramWithArguments(Program(), arguments, true));
    EXPECT_EQ(Received(), (std::vector<std::string>{"a b", "\"quoted\"", "-rf", "", "Šiauliai"}));

    // The command line form splits at blanks, quotes grouping.
    ASSERT_TRUE(StartProgram(Program(), "a \"b c\" d", true));
    EXPECT_EQ(Received(), (std::vector<std::string>{"a", "b c", "d"}));

    EXPECT_FALSE(StartProgramWithArguments(dir.File("nowhere.exe"), {"x"}, true));
}

// What the opener in xdg-open's place answers is what the program hears.
TEST(DefaultProgram, OpenedOnlyWhenTheOpenerSaysSo)
{
    CTempDir dir;
    WriteWholeFile(dir.File("puslapis.html"), "<html></html>");
    const struct {
        int exitCode;
        bool opened;
    } openers[] = {{0, true}, {3, false}, {1, false}};
    for (const auto& o : openers) {
        SCOPED_TRACE(o.exitCode);
        CScriptedOpener opener(o.exitCode);
        EXPECT_EQ(OpenUrlWithDefaultProgram(Utf8ToCp1257("http://example.lt/Šiauliai?q=1")), o.opened);
        EXPECT_EQ(OpenUrlWithDefaultProgram("mailto:info@example.lt"), o.opened);
        EXPECT_EQ(OpenFileWithDefaultProgram(dir.File("puslapis.html")), o.opened);
        EXPECT_EQ(opener.Targets(), (std::vector<std::string>{"http://example.lt/%C5%A0iauliai?q=1",
                                                              "mailto:info@example.lt",
                                                              ResolvePath(dir.File("puslapis.html"))}));
    }
    // Nothing that names the kind of address is no address.
    CScriptedOpener opener(0);
    EXPECT_FALSE(OpenUrlWithDefaultProgram("-example.lt"));
    EXPECT_TRUE(opener.Targets().empty());
    // No opener at all.
    SetDefaultProgramOpenerForTesting(dir.File("nera.sh"));
    EXPECT_FALSE(OpenUrlWithDefaultProgram("http://example.lt/"));
}

// An opener in xdg-open's place, waited for that long, that answers 3 (no
// program) only once let go: until then it runs on as a browser would.
class CGatedOpener {
public:
    explicit CGatedOpener(std::chrono::milliseconds answerWait)
    {
        EXPECT_EQ(mkfifo(m_gate.c_str(), 0600), 0);
        WriteWholeFile(m_dir.File("browser.sh"), "#!/bin/sh\nread line < \"" + m_gate + "\"\nexit 3\n");
        chmod(ResolvePath(m_dir.File("browser.sh")).c_str(), 0755);
        SetDefaultProgramOpenerForTesting(m_dir.File("browser.sh"), answerWait);
    }
    ~CGatedOpener() { SetDefaultProgramOpenerForTesting(""); }
    CGatedOpener(const CGatedOpener&) = delete;
    CGatedOpener& operator=(const CGatedOpener&) = delete;

    void LetGo() const
    {
        const int fd = open(m_gate.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "\n", 1), 1);
        close(fd);
    }

private:
    CTempDir m_dir;
    const std::string m_gate = ResolvePath(m_dir.File("gate"));
};

// An opener that runs the program itself answers only when that ends: the
// program does not wait for it.
TEST(DefaultProgram, AnOpenerThatRunsOnTookTheTarget)
{
    const CGatedOpener browser(std::chrono::milliseconds(0));
    EXPECT_TRUE(OpenUrlWithDefaultProgram("http://example.lt/"));
    // The browser closes.
    browser.LetGo();
}

// A desktop that takes its time: the windows are drawn meanwhile. Here
// the opener answers only once the event loop has run.
TEST(DefaultProgram, TheWindowsAreDrawnWhileTheOpenerIsAwaited)
{
    NeedGuiApplication();
    // Long enough for any machine to start the opener; it bounds only a
    // wait that sees no events.
    const CGatedOpener slow(std::chrono::seconds(60));
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        slow.LetGo();
    });
    EXPECT_FALSE(OpenUrlWithDefaultProgram("http://example.lt/")) << "the opener's answer is heard";
    EXPECT_TRUE(ran);
    // Either way the opener ends before what it waits on goes.
    if (!ran)
        QCoreApplication::processEvents();
}

} // namespace
