/*
 * Runs the console program through ConsoleProgram and checks which command each command line
 * selects, along with its exit status, its standard output and error, its log and the folders it
 * leaves. Each ConsoleRun carries status, out and err. Standard output is expected to end with the
 * CPU-time line, which withoutCpuTime cuts off so the rest can be compared exactly.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "console/ConsoleProgram.h"

namespace {

const char* const kHelp =
    "Usage: application.exe [options]\n"
    "Allowed options:\n"
    "  -h [ --help ]            produce help message\n"
    "  -v [ --version ]         print version string\n"
    "  -c [ --compare-models ]  Compare all models\n"
    "  --simulation-file arg    simulation input file\n"
    "\n";

// Every run ends with the CPU-time report.
const std::regex kCpuTimeLine(
    R"( \d+\.\d{6}s wall, \d+\.\d{6}s user \+ \d+\.\d{6}s system = \d+\.\d{6}s CPU \(([0-9.]+|n/a)%\)\n$)");

// Drops the last line of `out` by searching for a newline from the second-last character back. For
// "version: 1.7.1\n 0.1...%)\n" this finds the newline after "1.7.1" and keeps "version: 1.7.1\n".
// If there is no earlier newline, the result is empty.
std::string withoutCpuTime(const std::string& out) {
    const std::size_t end = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

}  // namespace

TEST(QuillonConsole, ChoosesTheLastCommandThatApplies) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expectedOut;  // before the CPU-time line
    };
    const std::vector<Case> cases = {
        {{}, kHelp},
        {{"-h"}, kHelp},
        {{"--help"}, kHelp},
        {{"-v"}, "version: 1.7.1\n"},
        {{"--version"}, "version: 1.7.1\n"},
        {{"-v", "-h"}, "version: 1.7.1\n"},
        {{"-h", "-v"}, "version: 1.7.1\n"},
    };
    // One program serves every case, so each expected output must hold no matter which runs came
    // before it.
    ConsoleProgram console;
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        SCOPED_TRACE("arguments: " + line);
        const ConsoleRun run = console.run(c.arguments);
        EXPECT_EQ(run.status, 0);
        // The CPU-time line must be present before it is cut off, so the comparison below never
        // trims real output.
        EXPECT_TRUE(std::regex_search(run.out, kCpuTimeLine)) << run.out;
        EXPECT_EQ(withoutCpuTime(run.out), c.expectedOut);
        EXPECT_EQ(run.err, "");
    }
}

TEST(QuillonConsole, SimulationFileWinsOverEveryOtherOption) {
    // The file does not exist, so the run fails whichever way the simulation command is built; no
    // other command may have written to standard output.
    const std::vector<std::vector<std::string>> cases = {
        {"missing.sim"},
        {"--simulation-file", "missing.sim"},
        {"--simulation-file=missing.sim"},
        {"-v", "missing.sim"},
        {"missing.sim", "-h", "-v"},
        {"-c", "missing.sim"},
        {"--simulation-file", "missing.sim", "other.sim"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        // A fresh program for each case, so the check on the comparison folder sees only this run.
        ConsoleProgram console;
        std::string line;
        for (const std::string& a : arguments) line += a + " ";
        SCOPED_TRACE("arguments: " + line);
        const ConsoleRun run = console.run(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(withoutCpuTime(run.out).find("version:"), std::string::npos);
        EXPECT_EQ(withoutCpuTime(run.out).find("Usage:"), std::string::npos);
        EXPECT_NE(run.err, "");
        const std::string log = console.debugLog();
        EXPECT_NE(log.find("Execute CommandSpectrumSimulation."), std::string::npos);
        EXPECT_NE(log.find("Simulation input file is: missing.sim"), std::string::npos) << log;
        // A second bare file after the option value must not reach the log as an input file.
        EXPECT_EQ(log.find("other.sim\n"), std::string::npos);
        // The discarded comparison command has made its folder; it wrote no table.
        const bool compare = arguments.front() == "-c";
        EXPECT_EQ(std::filesystem::is_directory(console.folder() / "Results/CompareModelsData"), compare);
        if (compare) {
            EXPECT_TRUE(std::filesystem::is_empty(console.folder() / "Results/CompareModelsData"));
        }
    }
}

TEST(QuillonConsole, CompareModelsWinsOverVersionAndHelp) {
    // A file where the table folder should be makes the comparison fail at once, with its own
    // message, instead of writing all its tables.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-c", "-v", "-h"},
          std::vector<std::string>{"-h", "-v", "--compare-models"}}) {
        ConsoleProgram console;
        // A plain file named Results blocks the comparison's folder, which lies beneath it.
        writeTextFile(console.folder() / "Results", "");
        const ConsoleRun run = console.run(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, "quillon_console: cannot create the folder of the comparison tables\n");
        // Neither the version line nor the help text may appear, even though both switches were
        // given.
        EXPECT_EQ(withoutCpuTime(run.out), "");
    }
}

TEST(QuillonConsole, BadCommandLinesFailWithOneLineOnStandardError) {
    const std::vector<std::vector<std::string>> cases = {
        {"-x"},                 // not an option
        {"--simulation-file"},  // value missing
        {"-v", "-v"},           // a switch given twice
        {"a.sim", "b.sim"},     // two bare files
        {"--"},                 // none of the options
    };
    ConsoleProgram console;
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE("first argument: " + arguments.front());
        const ConsoleRun run = console.run(arguments);
        EXPECT_NE(run.status, 0);
        ASSERT_FALSE(run.err.empty());
        // The only newline in standard error is its last character, so the message is exactly one
        // line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(withoutCpuTime(run.out), "");
    }
    // Checked after all the cases: no failed parse created the results folder.
    EXPECT_FALSE(std::filesystem::exists(console.folder() / "Results"));
}

TEST(QuillonConsole, LogsBannerArgumentsAndRunningTime) {
    ConsoleProgram console;
    // "--" after "-v" is accepted here, while "--" alone fails in the test above.
    ASSERT_EQ(console.run({"-v", "--"}).status, 0);
    const std::string log = console.debugLog();
    EXPECT_NE(log.find("\n" + std::string(91, '*') + "\nSTART LOGGING quillon_console\n"), std::string::npos);
    EXPECT_NE(log.find("Current version: 1.7.1\n"), std::string::npos);
    EXPECT_NE(log.find("Current program build: "), std::string::npos);
    EXPECT_NE(log.find("Current program compiler build: "), std::string::npos);
    EXPECT_NE(log.find("Boost library version: 1_"), std::string::npos);
    const std::string program = console.program().string();
    EXPECT_NE(log.find("[s_0]"), std::string::npos);
    // The argument list quotes each argument in single quotes, separated by two spaces. The call
    // signature then repeats the program path with each argument in double quotes.
    EXPECT_NE(log.find("main() arg(s) { arg#0 = '" + program +
                       "'  arg#1 = '-v'  arg#2 = '--' }   Program Call Signature "
                       "--->>   " +
                       program + " \"-v\" \"--\"\n"),
              std::string::npos)
        << log;
    // The time may be written in plain or exponent form, followed by "second" or "seconds".
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(Program total running time: [0-9.e-]+ seconds? s\n)")))
        << log;
}
