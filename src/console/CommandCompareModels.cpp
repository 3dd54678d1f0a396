#include "console/CommandCompareModels.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "DebugLog.h"

CommandCompareModels::CommandCompareModels(const std::string& basePath, const std::string& programFolder)
    : basePath_(basePath), programFolder_(programFolder) {
    folderReady_ = createFolder();
}

bool CommandCompareModels::createFolder() {
    const std::filesystem::path folder = std::filesystem::path(basePath_).parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    LOG_INFO("CommandCompareModels::createFolder") << "Create basepath : " << folder;
    std::filesystem::create_directories(folder, error);
    if (error) {
        LOG_ERROR("CommandCompareModels::createFolder")
            << "Cannot create folder " << folder << ": " << error.message();
        return false;
    }
    return true;
}

bool CommandCompareModels::execute() {
    LOG_INFO("CommandCompareModels::execute") << "Simulation input file is: " << basePath_;
    LOG_INFO("CommandCompareModels::execute") << "Program path is: " << programFolder_;
    std::cerr << "quillon_console: the model comparison is not available yet\n";
    return false;
}
