#pragma once
// The simulation file (".sim"): the names of the specimen, physical-model, microscope,
// simulation-parameter, map and results-selection files of one simulation, each meant as a bare file
// name beside the simulation file. The map name is carried along but never used.
#include <filesystem>
#include <string>

#include "options/Options.h"

class SimulationOptions : public Options {
  public:
    explicit SimulationOptions(const Version& version);

    // Current format: every key found sets its name (text between the first and a possible second
    // "="); names whose key is missing are kept.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // Old format: five scans "specimen=%s", "model=%s", "microscope=%s", "parameters=%s", "map=%s" in
    // that order; each name ends at the first blank, and an unmatched scan leaves its name empty. The
    // results name is kept. Succeeds only when all five names were found.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    // The version line and one line per name; "results" only from version 1.4.0 on. A name that begins
    // with a blank is written behind a "./" of its own, which the reader drops again (" set.sam" as
    // "./ set.sam", nameAsValueText), so that it reads back as itself.
    void writeWithFileVersion(const std::filesystem::path& path) override;
    // The five "key=name" lines of the old format, without the results name.
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    // The first name that the file, in this object's format, cannot hold as itself: its key, the
    // name, and why (in the words of whyNotWritableAsValue, or of the old format, which reads a name
    // as a word); an empty cause when every name reads back as itself. No writer writes a file with
    // such a name, which would read back as another, or as none.
    struct UnwritableName {
        std::string key;
        std::string name;
        std::string cause;
    };
    UnwritableName findUnwritableName() const;

    void setSpecimenFilename(const std::string& name) { specimenFilename_ = name; }
    void setModelFilename(const std::string& name) { modelFilename_ = name; }
    void setMicroscopeFilename(const std::string& name) { microscopeFilename_ = name; }
    void setParametersFilename(const std::string& name) { parametersFilename_ = name; }
    void setMapFilename(const std::string& name) { mapFilename_ = name; }
    void setResultsFilename(const std::string& name) { resultsFilename_ = name; }

    const std::string& getSpecimenFilename() const { return specimenFilename_; }
    const std::string& getModelFilename() const { return modelFilename_; }
    const std::string& getMicroscopeFilename() const { return microscopeFilename_; }
    const std::string& getParametersFilename() const { return parametersFilename_; }
    const std::string& getMapFilename() const { return mapFilename_; }
    const std::string& getResultsFilename() const { return resultsFilename_; }

    // The folder of the last file read joined with the stored name. An empty name gives the folder
    // itself, which no parameter reader accepts as a file.
    std::string getSpecimenFilepath() const { return resolve(specimenFilename_); }
    std::string getModelFilepath() const { return resolve(modelFilename_); }
    std::string getMicroscopeFilepath() const { return resolve(microscopeFilename_); }
    std::string getParametersFilepath() const { return resolve(parametersFilename_); }
    std::string getResultsFilepath() const { return resolve(resultsFilename_); }
    std::string getMapFilepath() const { return resolve(mapFilename_); }

  private:
    std::string resolve(const std::string& name) const;
    // Options::refusesUnwritableName, for the name that findUnwritableName finds.
    bool refusesUnwritableName(const std::filesystem::path& path, const char* where) const;

    std::string specimenFilename_;
    std::string modelFilename_;
    std::string microscopeFilename_;
    std::string parametersFilename_;
    std::string mapFilename_;
    std::string resultsFilename_;
};
