#include "options/OutputFile.h"

#include "DebugLog.h"

bool finishOutputFile(std::ofstream& file, const std::string& name, const char* where) {
    file.flush();
    const bool written = file.good();
    file.close();
    if (written && !file.fail()) return true;
    LOG_ERROR(where) << "Error while writing output file: " << name;
    return false;
}

bool openOutputFile(std::ofstream& file, const std::string& name, const char* announcement,
                    const char* where) {
    LOG_INFO(where) << announcement << name;
    file.open(name, std::ios::out | std::ios::binary | std::ios::trunc);
    if (file.is_open()) return true;
    LOG_ERROR(where) << "Error while opening output file: " << name;
    return false;
}
