// quillon_console: runs one simulation file, or writes the model comparison tables, from the
// command line.
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "console/Command.h"
#include "console/CpuTimer.h"
#include "console/QuillonApplication.h"
#include "options/OutputFile.h"
#include "options/ProgramVersion.h"

namespace {

// The argument record is written at log level 3 and above, with a header of severity 0.
constexpr LogSeverity kLogArguments{0, 3};

void startLogger() {
    logStartUpBanner("quillon_console", "startLogger");
}

void logMainArguments(int argc, const char* const argv[]) {
    std::ostringstream text;
    text << "main() arg(s) {";
    for (int i = 0; i < argc; ++i) text << " arg#" << i << " = '" << argv[i] << "' ";
    text << "}";
    text << "   Program Call Signature --->>   " << (argc > 0 ? argv[0] : "");
    for (int j = 1; j < argc; ++j) text << " \"" << argv[j] << '"';
    QUILLON_LOG(kLogArguments, "logMainArguments") << text.str() << std::endl;
}

// Ctrl+C or a kill while a run writes its results: the files being written and the run's lock go,
// the complete files (of this run or an earlier one) stay, and the process ends by the signal.
void onTerminationSignal(int signal) {
    const std::vector<std::string> removed = abandonOutputsForTermination();
    LogRecord record(__FILE__, __LINE__, "onTerminationSignal", kLogError);
    record << "Ended by signal " << signal
           << (signal == SIGINT    ? " (SIGINT)"
               : signal == SIGTERM ? " (SIGTERM)"
                                   : "")
           << "; removed " << removed.size() << " unfinished file(s)";
    for (std::size_t i = 0; i < removed.size(); ++i) record << (i == 0 ? ": " : ", ") << removed[i];
}

int runApplication(int argc, const char* const argv[]) {
    QuillonApplication application;
    if (!application.initialize(argc, argv)) return 2;
    Command* command = application.getCommand();
    if (command == nullptr) {
        // Arguments were given but none of the options (only "--", say): nothing to run.
        std::cerr << "quillon_console: no command given (see --help)\n";
        return 2;
    }
    return command->execute() ? 0 : 1;
}

#ifndef _WIN32
// Called by the loader before any static object is made. A program started with SIGINT ignored (a
// script's background job) would otherwise lose a Ctrl+C that comes before main watches for it.
__attribute__((section(".preinit_array"), used)) void (*const holdSignalsAtStart)(int, char**, char**) =
    [](int, char**, char**) { platform::holdTerminationSignals(); };
#endif

}  // namespace

int main(int argc, char* argv[]) {
    platform::watchTerminationSignals(onTerminationSignal);
    int status = 0;
    {
        // Reports as the program ends, after the application has logged its running time.
        CpuTimer timer(std::cout);
        startLogger();
        logMainArguments(argc, argv);
        status = runApplication(argc, argv);
    }
    // A signal that came during the run ends the program by the signal even now, when the main thread
    // would otherwise end it before the watcher has acted.
    return platform::endTerminationWatch(status);
}
