// The heist command as a player or a bot runs it: exit codes, messages and log lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one finished run of the program left behind. The code stays at -1 when the process could
// not be started or did not exit normally, a value no exit code from 0 to 255 can match.
struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Runs the program to its end through the shell and blocks until then. The arguments are pasted in
// unquoted, so the shell splits them at spaces and a path that contains one would arrive as two
// arguments.
Outcome heist(const std::string& args) {
    Outcome r;
    // Clearing both display variables and choosing OpenAL Soft's null driver keeps the run
    // independent of the machine's screen and sound device. The closing 2>&1 folds stderr into the
    // pipe, which is why tests can look for messages of either stream in one string.
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null ") +
                      HEIST_BINARY + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // Bytes are appended by count, so the buffer needs no terminator and output of any length is
    // collected. The loop ends when the other side closes the pipe.
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // pclose waits for the shell and returns a wait status, not an exit code: an exit with 2 has
    // to be unpacked with WEXITSTATUS before it compares equal to 2.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Cli : ::testing::Test {
    // The process id keeps test processes running side by side apart, and the test name does the
    // same for tests within one process. The initialiser runs when the fixture is constructed,
    // when gtest already has a current test to ask.
    fs::path dir = fs::temp_directory_path() /
                   ("heist-cli-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Only names the folder and does not create it, so the program has to. Runs within one test
    // that use this share a save, which lets a later command read what an earlier one stored.
    std::string data() const { return "--data-dir " + (dir / "data").string(); }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is handed out. Using a name again replaces the earlier text.
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST_F(Cli, BadStartsEndWithAClearMessageAndExitCodeTwo) {
    struct Case {
        std::string args;
        std::string message;
    };
    // A regular file in the place of a parent folder makes creating anything below it fail for
    // every user, root included, which permission bits would not.
    fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the data directory should be";
    // Several values sit just past a limit: 4294967298 is 2^32 + 2 and would turn into 2 if cut to
    // 32 bits, 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold, and
    // 1e400 is beyond a double. The script case is written while the array is built, and its fault
    // is on the second line, hence "bad.script:2".
    const Case cases[] = {
        {"--headless --scene 9 " + data(), "unknown scene '9'"},
        {"--headless --scene 4294967298 " + data(), "unknown scene '4294967298'"},
        {"--headless --scene nowhere " + data(), "unknown scene 'nowhere'"},
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --fps 0", "--fps needs a number"},
        {"--headless --seconds 1 --frames 3", "not both"},
        {"--headless --data-dir " + (blocked / "sub").string(), "cannot create the data directory"},
        {"--headless " + data() + " --script " + file("bad.script", "1 click A\nlater quit\n"),
         "bad.script:2: expected a time"},
        // Numbers are plain decimals inside their range; nothing that could run forever.
        {"--headless --seconds nan", "--seconds needs a number"},
        {"--headless --seconds inf", "--seconds needs a number"},
        {"--headless --seconds 1e400", "--seconds needs a number"},
        {"--headless --seconds 0x10", "--seconds needs a number"},
        {"--headless --seconds -1", "--seconds needs a number"},
        {"--headless --seconds 99999999999", "--seconds needs a number"},
        {"--headless --frames 99999999999999999999", "--frames needs a whole number"},
        {"--headless --frames 0x10", "--frames needs a whole number"},
        {"--headless --fps 1e3", "--fps needs a number"},
        {"--headless --seed 18446744073709551616", "--seed needs a whole number"},
        {"--headless --seconds 1 --seconds 2", "--seconds is given twice"},
        {"--headless --scene 1 --scene 2", "--scene is given twice"},
        {"--headless --size 640x480", "give --screenshot too"},
        {"--screenshot x.png --size 99999x480", "--size needs WxH"},
        {"--screenshot x.png --size 640", "--size needs WxH"},
    };
    for (const Case& c : cases) {
        Outcome r = heist(c.args);
        // Code 2 means the start was refused. It is kept apart from 1, which the fault tests below
        // expect from a run that did start. The checks do not stop the loop, so one run of the
        // test shows all failing cases.
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Follows one value through the whole chain: the script sets it, the trace line reports it, and a
// second process reads it back from the save.
TEST_F(Cli, HeadlessRunPrintsStampedLinesAndQuitsCleanly) {
    // The quit at 1 s comes well before the 10 s limit, so the run ends by the script. The limit
    // only bounds the test if quitting breaks.
    std::string script = file("quit.script", "0.5 set Probe int 7\n1 quit\n");
    Outcome r = heist("--headless --scene 1 --seconds 10 --log " + (dir / "run.log").string() +
                      " " + data() + " --script " + script);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("] trace     set Probe = 7"), std::string::npos) << r.output;
    std::ifstream log(dir / "run.log");
    std::string first;
    std::getline(log, first);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // the first line of the log must carry the stamp of time zero.
    EXPECT_EQ(first.rfind("[    0.000] ", 0), 0u) << first;
    // A new process shares no memory with the run before it, so a 7 here must have come from disk.
    Outcome get = heist("settings get Probe " + data());
    EXPECT_EQ(get.code, 0);
    // Compared whole instead of searched: because stderr is merged in, this also fails if the
    // command prints a warning or a log line beside the value.
    EXPECT_EQ(get.output, "7\n");
}

// Bots and CI read the exit code: a run whose script or content failed somewhere ends with 1
// and says so in its last line, even when the game itself went on.
TEST_F(Cli, FaultsDuringARunEndItWithExitCodeOneAndASummary) {
    struct Case {
        std::string name, script, fault;
    };
    // None of these scripts quits. The fault comes at 0.5 s and the run must still reach its 2 s
    // limit, which shows that a fault is remembered without stopping the game.
    const Case cases[] = {
        {"no such object", "0.5 click Canvas/Nowhere\n", "no button at 'Canvas/Nowhere'"},
        {"unknown axis", "0.5 axis Sideways 1\n", "no axis 'Sideways'"},
        {"unknown button", "0.5 button Teleport down\n", "no button 'Teleport'"},
        {"failed load", "0.5 load nowhere\n", "no scene 'nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same script file is rewritten for each case. That works because heist() returns only
        // after the process reading it has ended.
        Outcome r = heist("--headless --scene 1 --seconds 2 " + data() + " --script " +
                          file("s.script", c.script));
        EXPECT_EQ(r.code, 1) << r.output;
        // Cuts from the last "run ended" to the end of the output, so the next two checks see the
        // summary and cannot be satisfied by a message logged earlier in the run.
        std::string last = r.output.substr(r.output.rfind("run ended"));
        EXPECT_NE(last.find("1 fault: script"), std::string::npos) << last;
        EXPECT_NE(last.find(c.fault), std::string::npos) << last;
    }
    // The counterpart without a fault: the same kind of run must give 0, or the 1 above would
    // prove nothing. One second of game time at the default rate is 60 frames.
    Outcome clean = heist("--headless --scene 1 --seconds 1 " + data());
    EXPECT_EQ(clean.code, 0) << clean.output;
    EXPECT_NE(clean.output.find("run ended (time limit): 60 frames, 1.000 s game time"),
              std::string::npos)
        << clean.output;

    // A scene with faults builds nothing; the run goes on and fails at its end.
    fs::path content = dir / "content";
    // A content folder of its own with a single scene. The scene file is valid YAML and fails only
    // on its component type, so the fault comes from building the scene, not from parsing it.
    fs::create_directories(content / "scenes");
    std::ofstream(content / "build.yaml") << "scenes:\n  - {name: only, file: scenes/only.yaml}\n";
    std::ofstream(content / "scenes/only.yaml")
        << "objects:\n  - name: A\n    components:\n      - {type: NoSuchThing}\n";
    Outcome broken = heist("--headless --seconds 1 --content " + content.string() + " " + data());
    EXPECT_EQ(broken.code, 1) << broken.output;
    EXPECT_NE(broken.output.find("fault: scene 'only' failed to load"), std::string::npos)
        << broken.output;
}

TEST_F(Cli, TheLogFileMayLiveInAFolderThatDoesNotExistYet) {
    // SetUp creates only the test's own folder, so two levels are missing here and creating just
    // the last one would not be enough.
    fs::path log = dir / "logs" / "today" / "run.log";
    Outcome r = heist("--headless --scene 1 --seconds 1 --log " + log.string() + " " + data());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(log));
}

// Ctrl-C or SIGTERM: the run stops at the next frame, closes its save, leaves whole lines in
// its log with the summary last, and exits 128 + the signal.
TEST_F(Cli, AnInterruptEndsTheRunCleanly) {
    // Each signal gets a complete run of its own, from fork to the reading of the log.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A log name for each signal is needed because the wait below takes a non-empty log as
        // proof that the run has started. With a shared name the second round would be satisfied
        // by the first one's log. The wait polls 200 times at 20 ms, about 4 s at most.
        fs::path log = dir / ("run" + std::to_string(sig) + ".log");
        // Forked directly instead of going through heist(): the child turns into the program
        // itself, so the pid is the one to signal and wait for, with no shell in between to catch
        // the signal or change the status.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only stdout is silenced; stderr still reaches the test's own output, where a failed
            // start can be seen.
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            ::unsetenv("DISPLAY");
            // The strings are named so that their c_str() pointers are still valid when execl
            // reads them. execl returns only on failure, and _exit then ends the child before it
            // can carry on as a second copy of the test. With a limit of 100000 s, the signal is
            // what ends the run.
            std::string d = (dir / "data").string(), l = log.string();
            ::execl(HEIST_BINARY, HEIST_BINARY, "--headless", "--scene", "1", "--fps", "30",
                    "--seconds", "100000", "--data-dir", d.c_str(), "--log", l.c_str(), nullptr);
            ::_exit(127);
        }
        // Wait until the run is going (its log has lines), then interrupt it.
        for (int i = 0; i < 200 && (!fs::exists(log) || fs::file_size(log) == 0); ++i)
            ::usleep(20000);
        ::usleep(200000);
        ::kill(pid, sig);
        int status = 0;
        // Reaps the child and makes sure it is gone before the log is read, so the last line
        // cannot still be on its way.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A signal that nobody handles kills the process, and then there is no exit code to read.
        // Stopping here keeps the next line from unpacking a status without meaning.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "the log ends on a whole line";
        // Starts the search one character before the closing newline to find the one before it. In
        // "a\nb\n" the size is 4, the search from 2 finds the newline at 1, and the text from 2 on
        // is "b\n". With a single line nothing is found, and npos + 1 wraps to 0, which takes the
        // whole text.
        std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_NE(last.find(sig == SIGINT ? "run ended (interrupted (SIGINT))"
                                          : "run ended (interrupted (SIGTERM))"),
                  std::string::npos)
            << last;
        // The summary must name the same number the process returned: 130 for SIGINT, which is
        // signal 2, and 143 for SIGTERM, which is 15.
        EXPECT_NE(last.find("exit code " + std::to_string(128 + sig)), std::string::npos) << last;
    }
}

TEST_F(Cli, ATapAtAButtonsScreenPositionReachesTheSameClickAsClickingItByPath) {
    // The consent panel's accept button sits right of centre, low on a 1280x720 screen.
    std::string byTap = file("tap.script", "0.5 tap 820 204\n1 quit\n");
    // The path names the same button that the tap has to hit by position, so moving the panel in
    // the layout breaks the tap script but not this one.
    std::string byPath =
        file("click.script", "0.5 click Canvas/SafeArea/PolicyPanel/Accept\n1 quit\n");
    // Each run has its own data directory. Sharing one would let the consent saved by the first
    // run change what the second one starts with.
    Outcome tap =
        heist("--headless --scene 0 --data-dir " + (dir / "a").string() + " --script " + byTap);
    Outcome click =
        heist("--headless --scene 0 --data-dir " + (dir / "b").string() + " --script " + byPath);
    // Both runs must log the click under the same path and the same effect. The tap script
    // contains no path, so its log can only show one if the position was resolved to the button.
    for (const Outcome* o : {&tap, &click}) {
        EXPECT_EQ(o->code, 0) << o->output;
        EXPECT_NE(o->output.find("click Canvas/SafeArea/PolicyPanel/Accept"), std::string::npos)
            << o->output;
        EXPECT_NE(o->output.find("hides Canvas/SafeArea/PolicyPanel"), std::string::npos)
            << o->output;
    }
    // Read back from the tap's directory: the tap must store the consent as well as hide the
    // panel.
    EXPECT_EQ(heist("settings get PrivacyPolicy --data-dir " + (dir / "a").string()).output, "1\n");
}

TEST_F(Cli, ValidateReportsEveryFaultAndFailsOnAny) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    // The list names two scenes but only one file is written, which gives two faults of different
    // kinds. Both must be reported by one call, so validation may not stop at the first.
    std::ofstream(content / "build.yaml") << "scenes:\n  - {name: only, file: scenes/only.yaml}\n  "
                                             "- {name: gone, file: scenes/gone.yaml}\n";
    std::ofstream(content / "scenes/only.yaml")
        << "objects:\n  - name: A\n    components:\n      - {type: NoSuchThing}\n";
    Outcome r = heist("validate " + content.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("scenes/only.yaml:4: unknown component type 'NoSuchThing'"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("no file 'scenes/gone.yaml'"), std::string::npos) << r.output;
    // The same command without a folder has to pass, which shows that the failure above comes from
    // the content and not from the command.
    Outcome ok = heist("validate");
    EXPECT_EQ(ok.code, 0) << ok.output;
}

TEST_F(Cli, ValidateNamesFilesAsTheFolderHasThemAndReportsATemplateFaultOnce) {
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "templates");
    // Only scene a is listed, yet faults in b and c are expected below: files are found by looking
    // through the folder, not by following this list.
    std::ofstream(content / "build.yaml") << "scenes:\n  - {name: a, file: scenes/a.yaml}\n";
    std::ofstream(content / "scenes/a.yaml") << "objects:\n  - name: [unclosed\n";
    std::ofstream(content / "scenes/b.yaml")
        << "objects:\n  - template: guard\n  - template: guard\n    name: Second\n";
    std::ofstream(content / "scenes/c.yaml")
        << "objects:\n  - name: C\n    components: [{type: NoSuchThing}]\n";
    std::ofstream(content / "templates/guard.yaml")
        << "object:\n  name: Guard\n  components:\n    - {type: TimerScript, stopTimer: "
           "maybe}\n    - {type: TimerScript, timerText: ./Nowhere}\n";
    Outcome r = heist("validate " + content.string());
    EXPECT_EQ(r.code, 1);
    // Counts occurrences instead of testing for one, since a fault reported twice is just what
    // these checks must catch.
    const auto count = [&](const std::string& needle) {
        std::size_t n = 0;
        for (std::size_t at = r.output.find(needle); at != std::string::npos;
             at = r.output.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("scenes/a.yaml:3:1: "), 1u) << "syntax errors are relative too:\n" << r.output;
    EXPECT_EQ(count("scenes/c.yaml:3: unknown component type 'NoSuchThing'"), 1u)
        << "files after a syntax error are still checked:\n"
        << r.output;
    EXPECT_EQ(count("templates/guard.yaml:4: expected true or false, got 'maybe' (instanced at "
                    "scenes/b.yaml:2 and scenes/b.yaml:3)\n"),
              1u)
        << r.output;
    EXPECT_EQ(count("templates/guard.yaml:5: no object at path './Nowhere' (instanced at "
                    "scenes/b.yaml:2 and scenes/b.yaml:3)\n"),
              1u)
        << r.output;
    // Checks the bare word too, so that a second report of the same fault in other wording would
    // be noticed.
    EXPECT_EQ(count("maybe"), 1u) << r.output;
    // The absolute folder was given on the command line but may not show up in any message; files
    // are named relative to it.
    EXPECT_EQ(count(content.string()), 0u) << r.output;
    EXPECT_EQ(count("<"), 0u) << "no placeholder names:\n" << r.output;
    // The four faults are the syntax error in a, the unknown type in c and the two in the
    // template. Scene b adds none of its own. Three scenes and one template make the four files.
    EXPECT_NE(r.output.find("4 files checked, 4 faults"), std::string::npos) << r.output;
}

TEST_F(Cli, ValidateRefusesNumbersTheGameCannotHold) {
    // Each of these once loaded: 1e39 overflowed the countdown read-out, nan failed a mission
    // at once.
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "build.yaml") << "scenes:\n  - {name: a, file: scenes/a.yaml}\n";
    // Three different checks are hit: 1e39 is fine as a double but above the float maximum of
    // about 3.4e38, nan is a number but not finite, and 2 is an ordinary float outside the range
    // of a volume.
    std::ofstream(content / "scenes/a.yaml")
        << "objects:\n  - name: M\n    components:\n      - type: LevelModel_Handler\n"
           "        timeAloted: 1e39\n      - type: TimerScript\n        time: nan\n"
           "      - type: SoundSource\n        volume: 2\n";
    Outcome r = heist("validate " + content.string());
    EXPECT_EQ(r.code, 1);
    for (const char* fault : {"scenes/a.yaml:5: '1e39' is out of range for a float",
                              "scenes/a.yaml:7: expected a finite number, got 'nan'",
                              "scenes/a.yaml:9: volume must be from 0 to 1, got 2"})
        EXPECT_NE(r.output.find(fault), std::string::npos) << fault << "\n" << r.output;
}

TEST_F(Cli, SettingsOfTheGamesKeysKeepTheirTypeAndANewDataDirectoryIsPrivate) {
    // Two missing levels, so the directory whose mode is checked at the end was made by the
    // program and not by the test.
    const fs::path fresh = dir / "fresh" / "heist";
    const std::string at = " --data-dir " + fresh.string();
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // The commands run in this order on one data directory. Vol and TotalCoinsEarned are each
    // refused with a wrong type and later accepted with the right one, so a refusal must not leave
    // the key unusable.
    const Case cases[] = {
        {"settings set TotalCoinsEarned string lots", 2,
         "the game keeps it as an int, not a string"},
        {"settings set Vol int 1", 2, "the game keeps it as a float, not an int"},
        {"settings set Tool3 float 1", 2, "keeps it as an int"},
        {"settings set UnlockedPlayer12 string yes", 2, "keeps it as an int"},
        {"settings set Vol float nan", 2, "'nan' is not a finite float"},
        {"settings set Tool7 string spare", 0, ""},  // no such tool: not a key of the game's
        {"settings set Vol float 0.5", 0, ""},
        {"settings set TotalCoinsEarned int 900", 0, ""},
    };
    for (const Case& c : cases) {
        Outcome r = heist(c.args + at);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // Comparing all the permission bits for equality means that group and others have none: 0700
    // for the directory here and 0600 for the save below.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fresh / "settings.db").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Cli, AReadOnlyDataDirectoryStillPlaysOnTheSaveAsItIs) {
    const fs::path data = dir / "locked";
    // The save has to be created while the directory can still be written to, and the runs below
    // need a known value in it.
    ASSERT_EQ(heist("settings set TotalCoinsEarned int 321 --data-dir " + data.string()).code, 0);
    // Root ignores modes: the runs below are an ordinary user's, on files that user owns.
    std::string as;
    // As root the test gives the folder and the save to user 65534 and runs the program under that
    // id. Without setpriv it cannot drop the rights and skips, since a pass as root would show
    // nothing.
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
        for (const auto& p : {dir, data, data / "settings.db"})
            ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // Read and search permission without write: the save can be found and opened, but no file can
    // be created or removed beside it, whatever the mode of settings.db itself.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string at = " --data-dir " + data.string();
    // Does what heist() does, with the change of user placed between the environment settings and
    // the program. The prefix is empty for an ordinary user.
    auto run = [&](const std::string& args) {
        Outcome r;
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null " + as +
                          HEIST_BINARY + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
            r.output.append(buf.data(), n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    };
    Outcome list = run("settings list" + at);
    EXPECT_EQ(list.code, 0) << list.output;
    // The exact match shows that merely reading from a locked directory prints no warning.
    EXPECT_EQ(list.output, "TotalCoinsEarned\tint\t321\n");
    const std::string script = file("spend.script", "0.2 set TotalCoinsEarned int 5\n0.5 quit\n");
    Outcome game = run("--headless --scene 1 --seconds 5 --script " + script + at);
    EXPECT_EQ(game.code, 0) << game.output;
    // Exactly one warning is wanted: none would hide from the player that progress is lost, and
    // repeated ones would flood the log.
    std::size_t warnings = 0;
    for (std::size_t p = game.output.find("will not be saved"); p != std::string::npos;
         p = game.output.find("will not be saved", p + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << game.output;
    // The script set 5 during the run, so 321 shows that the change stayed in that run's memory.
    EXPECT_EQ(run("settings get TotalCoinsEarned" + at).output, "321\n");
    // Write permission has to come back before TearDown, because deleting the files inside a
    // directory requires it.
    fs::permissions(data, fs::perms::owner_all);
}

}  // namespace
