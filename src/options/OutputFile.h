#pragma once
// Ending an output file so that a write or close failure (full disk, lost network share) is never
// taken for success.
#include <fstream>
#include <string>

// Flushes and closes `file`, then checks that every write and the close succeeded. On failure logs
// an error record "Error while writing output file: " with `name` (as given by `where`) and returns
// false.
bool finishOutputFile(std::ofstream& file, const std::string& name, const char* where = "finishOutputFile");

// Logs, as information, `announcement` followed by `name`, then creates or truncates the file as a
// byte stream (every line ends with a single line feed). When it cannot be opened, logs an error
// record "Error while opening output file: " with `name` and returns false.
bool openOutputFile(std::ofstream& file, const std::string& name, const char* announcement,
                    const char* where = "openOutputFile");
