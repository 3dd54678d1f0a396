/*
 * Parses the console program's command line with Boost.program_options and turns it into one
 * Command. parseArguments must run before createCommand and getProgramFolder, because it fills the
 * variables map, argc_ and the program path they read. It also moves the process's working folder
 * to the program's folder, so relative paths such as the comparison base path resolve there
 * wherever the program was started.
 */
#include "console/ApplicationOptionsParser.h"

#include <sstream>

#include "Platform.h"
#include "console/CommandCompareModels.h"
#include "console/CommandHelp.h"
#include "console/CommandSpectrumSimulation.h"
#include "console/CommandVersion.h"
#include "options/Version.h"

namespace po = boost::program_options;

namespace {
const char* const kCompareModelsBasePath = "Results/CompareModelsData/CompareModels";
}

ApplicationOptionsParser::ApplicationOptionsParser()
    : description_(std::make_unique<po::options_description>("Allowed options", 80, 40)) {
    description_->add_options()("help,h", "produce help message")("version,v", "print version string")(
        "compare-models,c", "Compare all models")("simulation-file", po::value<std::string>(),
                                                  "simulation input file");
}

ApplicationOptionsParser::~ApplicationOptionsParser() = default;

void ApplicationOptionsParser::parseArguments(int argc, const char* const argv[]) {
    argc_ = argc;
    // A missing argv[0] leaves an empty path. That skips the folder change below and leaves
    // getProgramFolder empty.
    programPath_ = argc > 0 && argv[0] != nullptr ? platform::pathFromName(argv[0]) : std::filesystem::path();

    // From here on the data folder and the result folders resolve against the program's own folder,
    // wherever the program was started from.
    if (!programPath_.empty() && std::filesystem::exists(programPath_)) {
        // canonical resolves links and relative parts, and throws for a path that does not exist,
        // hence the exists test above.
        programPath_ = std::filesystem::absolute(std::filesystem::canonical(programPath_));
        programPath_.make_preferred();
        std::filesystem::current_path(programPath_.parent_path());
    }

    // Two passes, so that a named simulation-file stored by the first keeps its value when bare
    // arguments follow.
    po::store(po::parse_command_line(argc, argv, *description_), variables_);
    po::positional_options_description positional;
    // The count -1 sends every bare argument to simulation-file, not just the first.
    positional.add("simulation-file", -1);
    po::store(po::command_line_parser(argc, argv).options(*description_).positional(positional).run(),
              variables_);
    po::notify(variables_);
}

Command* ApplicationOptionsParser::createCommand() {
    // Every test that holds replaces the earlier command: the last one wins.
    std::unique_ptr<Command> command;
    // argc_ of 1 means the program was given no arguments at all, which shows the help.
    if (variables_.count("help") != 0 || argc_ == 1) command = std::make_unique<CommandHelp>(getHelpText());
    if (variables_.count("version") != 0)
        command = std::make_unique<CommandVersion>(currentProgramVersion.toString());
    if (variables_.count("compare-models") != 0) {
        command = std::make_unique<CommandCompareModels>(kCompareModelsBasePath,
                                                         platform::nameFromPath(getProgramFolder()));
    }
    // Tested last, so a simulation file given together with any other option is what runs.
    if (variables_.count("simulation-file") != 0) {
        command = std::make_unique<CommandSpectrumSimulation>(variables_["simulation-file"].as<std::string>(),
                                                              platform::nameFromPath(getProgramFolder()));
    }
    return command.release();
}

std::filesystem::path ApplicationOptionsParser::getProgramFolder() const {
    return programPath_.parent_path();
}

std::string ApplicationOptionsParser::getHelpText() const {
    std::ostringstream text;
    text << *description_;
    return text.str();
}
