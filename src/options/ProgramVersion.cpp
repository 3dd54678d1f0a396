/*
 * Builds the program's identity once, at construction: fixed names, the version's text, a build
 * stamp from the compile date and time, and a tab-separated summary of compiler settings picked by
 * preprocessor tests. The fields are set only in the constructor and only read afterwards.
 * writeFile puts them into the run's version result file through OutputFile, and logStartUpBanner
 * puts the global instance's version and build strings into the debug log.
 */
#include "options/ProgramVersion.h"

#include <algorithm>
#include <boost/version.hpp>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "DebugLog.h"
#include "options/OptionsHelpers.h"
#include "options/OutputFile.h"
#include "options/ResultFileNames.h"

namespace {

// Each item is a name with ":" and a decimal value, or a bare flag, and is followed by a tab.
class CompilerItems {
  public:
    // Every item, the last one too, ends in a tab, so the summary has a trailing tab:
    // add("x86_64", 1) then flag("Release") gives "x86_64:1\tRelease\t".
    void add(const std::string& name, long long value) { text_ << name << ':' << value << '\t'; }
    void flag(const std::string& name) { text_ << name << '\t'; }
    std::string str() const { return text_.str(); }

  private:
    std::ostringstream text_;
};

}  // namespace

// version_ is set by the initializer list before the body runs, which initializeInformation relies
// on; the three steps share no other state.
ProgramVersion::ProgramVersion(const Version& version) : version_(version) {
    initializeInformation();
    createProgramBuild();
    createCompilerBuild();
}

void ProgramVersion::initializeInformation() {
    companyName_ = "Brackwell University";
    fileDescription_ = "Quillon simulation.";
    // File and product version are both the version's text, so they always agree.
    fileVersion_ = version_.toString();
    internalName_ = "Quillon.exe";
    originalFileName_ = "Quillon.exe";
    productName_ = "Quillon";
    productVersion_ = version_.toString();
}

std::string ProgramVersion::formatProgramBuild(const std::string& compileDate,
                                               const std::string& compileTime) {
    std::string date = compileDate;
    // Each blank becomes its own dash; __DATE__ pads a day below 10 with a blank, so such a day
    // yields two dashes, as in "Mmm--d-yyyy".
    std::replace(date.begin(), date.end(), ' ', '-');
    return date + "_" + compileTime;
}

void ProgramVersion::createProgramBuild() {
    // __DATE__ and __TIME__ are fixed when this file is compiled, so the stamp is that of this
    // translation unit.
    programBuild_ = formatProgramBuild(__DATE__, __TIME__);
}

void ProgramVersion::createCompilerBuild() {
    CompilerItems items;
    // Each later block adds an item only when its macros are defined, so a feature or platform
    // missing from the summary was not detected at compile time.
    items.add("__cplusplus", __cplusplus);
#if defined(__GXX_RTTI) || defined(_CPPRTTI)
    items.add("Run-Time_Type_Information", 1);
#endif
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
    items.add("Exception_Handling", 1);
#endif
#ifdef NDEBUG
    items.flag("Release");
#else
    items.flag("Debug");
#endif
    // Bits of std::intmax_t: 8 bytes give 64.
    items.add("Integral_Max_Bits", static_cast<long long>(sizeof(std::intmax_t) * 8));
#if defined(__x86_64__) || defined(_M_X64)
    items.add("x86_64", 1);
#elif defined(__aarch64__) || defined(_M_ARM64)
    items.add("aarch64", 1);
#elif defined(__i386__) || defined(_M_IX86)
    items.add("x86", 1);
#endif
#if defined(__AVX2__)
    // The #elif chain stops at the first set defined, so only the widest vector extension is
    // named.
    items.flag("AVX2");
#elif defined(__AVX__)
    items.flag("AVX");
#elif defined(__SSE2__)
    items.flag("SSE2");
#else
    items.flag("noSSE");
#endif
#if defined(__clang__)
    // Major, minor and patch packed as major*10000 + minor*100 + patch, e.g. 3, 2 and 1 give
    // 30201; the long long literal makes the arithmetic long long.
    items.add("Clang_Version", __clang_major__ * 10000LL + __clang_minor__ * 100 + __clang_patchlevel__);
#elif defined(__GNUC__)
    items.add("GCC_Version", __GNUC__ * 10000LL + __GNUC_MINOR__ * 100 + __GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    items.add("Microsoft_Full_Version", _MSC_FULL_VER);
#endif
#ifdef __MINGW64__
    items.flag("MinGW-w64");
#endif
#ifdef __SANITIZE_ADDRESS__
    items.flag("AddressSanitizer");
#endif
#ifdef _WIN64
    // _WIN64 comes first because 64-bit Windows defines _WIN32 as well.
    items.flag("win64");
#elif defined(_WIN32)
    items.flag("win32");
#elif defined(__linux__)
    items.flag("linux");
#endif
    compilerBuild_ = items.str();
}

bool ProgramVersion::writeFile(const std::string& baseFilename) const {
    const std::string filename = resultFileName(baseFilename, ResultFile::kProgramVersion);
    OutputFile file;
    // openOutputFile writes the error record itself, so returning at once is enough.
    if (!openOutputFile(file, filename, "ProgramVersion output file is: ", "ProgramVersion::writeFile"))
        return false;
    version_.write(file);
    file << "Current program build" << keyValueSeparator << programBuild_ << '\n';
    file << "Current program compiler build = " << compilerBuild_ << '\n';
    file << "getCompanyName = " << companyName_ << '\n';
    file << "getFileDescription = " << fileDescription_ << '\n';
    file << "getFileVersion = " << fileVersion_ << '\n';
    file << "getInternalName = " << internalName_ << '\n';
    file << "getOriginalFileName = " << originalFileName_ << '\n';
    file << "getProductName = " << productName_ << '\n';
    file << "getProductVersion = " << productVersion_ << '\n';
    // No write above is checked; whether any of them failed is left to finishOutputFile's result.
    return finishOutputFile(file);
}

void logStartUpBanner(const std::string& programName, const char* functionName) {
    LOG_INFO(functionName) << '\n'
                           << std::string(91, '*') << '\n'
                           << "START LOGGING " << programName << std::endl;
    LOG_INFO(functionName) << "Current version: " << currentProgramVersion.toString() << std::endl;
    LOG_INFO(functionName) << "Current program build: " << programVersionInfo.getProgramBuild() << std::endl;
    // The program's own text, its tabs kept (a string is escaped as text from outside).
    LOG_INFO(functionName) << "Current program compiler build: "
                           << programVersionInfo.getCompilerBuild().c_str() << std::endl;
    // BOOST_LIB_VERSION is the version of the Boost headers compiled in.
    LOG_INFO(functionName) << "Boost library version: " << BOOST_LIB_VERSION << std::endl;
}
