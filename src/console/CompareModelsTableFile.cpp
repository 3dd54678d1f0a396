/*
 * Writes comparison tables through a one-megabyte buffer that the stream is given before it opens.
 * Cells are formatted with std::to_chars, each followed by ", ", and close reports whether the
 * buffered data reached the file.
 */
#include "console/CompareModelsTableFile.h"

#include <charconv>

#include "DebugLog.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

CompareModelsTableFile::CompareModelsTableFile(const std::string& label, const std::string& fileName)
    : fileName_(fileName), buffer_(new char[kBufferSize]) {
    LOG_INFO("CompareModelsTableFile") << label << fileName_;
    // The buffer is installed before open, while the stream has done no output yet.
    out_.rdbuf()->pubsetbuf(buffer_.get(), kBufferSize);
    out_.open(fileName_, std::ios::out | std::ios::binary | std::ios::trunc);
    open_ = out_.is_open();
    if (!open_) LOG_ERROR("CompareModelsTableFile") << "Error while opening output file: " << fileName_;
}

CompareModelsTableFile::~CompareModelsTableFile() {
    close();
}

CompareModelsTableFile& CompareModelsTableFile::cell(double value) {
    // As "%g": six significant digits, general notation.
    char text[32];
    // For example, 1234567 becomes "1.23457e+06". Six significant digits keep any double well
    // within the 32 bytes.
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out_.write(text, end.ptr - text);
    out_.write(", ", 2);
    return *this;
}

CompareModelsTableFile& CompareModelsTableFile::cell(std::uint32_t value) {
    // Sixteen bytes hold the largest 32-bit value, 4294967295, which has ten digits.
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out_.write(text, end.ptr - text);
    out_.write(", ", 2);
    return *this;
}

CompareModelsTableFile& CompareModelsTableFile::cell(const char* text) {
    out_ << text << ", ";
    return *this;
}

bool CompareModelsTableFile::close() {
    // A second call, such as the one made by the destructor after an explicit close, returns the
    // first call's result without closing again.
    if (closed_) return open_;
    closed_ = true;
    if (!open_) return false;
    out_.close();
    // Rows are only buffered, so a failed flush while closing shows up here as the stream's
    // failure state.
    if (out_.fail()) {
        LOG_ERROR("CompareModelsTableFile::close") << "Error while writing output file: " << fileName_;
        open_ = false;
    }
    return open_;
}
