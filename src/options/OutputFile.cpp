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
