#pragma once
// The program's identity: names, the current file-format version, when it was built and with which
// compiler. Written to the start-up banner and beside the results of a run.
#include <string>

#include "options/Version.h"

class ProgramVersion {
  public:
    explicit ProgramVersion(const Version& version);

    std::string getCompanyName() const { return companyName_; }
    std::string getFileDescription() const { return fileDescription_; }
    std::string getFileVersion() const { return fileVersion_; }
    std::string getInternalName() const { return internalName_; }
    std::string getOriginalFileName() const { return originalFileName_; }
    std::string getProductName() const { return productName_; }
    std::string getProductVersion() const { return productVersion_; }
    std::string getProgramBuild() const { return programBuild_; }
    std::string getCompilerBuild() const { return compilerBuild_; }
    Version getVersion() const { return version_; }

    // Writes base + "_ProgramVersion.dat". Returns false, after an error record, when the file cannot
    // be opened or the writing fails.
    bool writeFile(const std::string& baseFilename) const;

    // "Apr-24-2017_18:55:28" from the compile date "Apr 24 2017" and time "18:55:28"; every blank of
    // the date becomes "-".
    static std::string formatProgramBuild(const std::string& compileDate, const std::string& compileTime);

  private:
    void initializeInformation();
    void createProgramBuild();
    void createCompilerBuild();

    std::string companyName_;
    std::string fileDescription_;
    std::string fileVersion_;
    std::string internalName_;
    std::string originalFileName_;
    std::string productName_;
    std::string productVersion_;
    Version version_;
    std::string programBuild_;
    std::string compilerBuild_;
};

extern const ProgramVersion programVersionInfo;

// The start-up banner of a program in the debug log: five information records, the first opening a
// line of stars and "START LOGGING " with the program's name, the others the version, the build, the
// compiler build and the Boost version. `functionName` is the caller, as the records name it.
void logStartUpBanner(const std::string& programName, const char* functionName);
