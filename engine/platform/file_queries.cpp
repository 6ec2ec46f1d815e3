/*
 * Answers questions about files through Win32: version resources, whether a first match is a file,
 * free disk space, INI values and opening a file for reading. Version values are copied out of the
 * resource buffer only after Within confirms the returned pointer and length lie inside it. Disk
 * space walks up from a path until a folder answers. INI values are read with a doubling buffer
 * until they fit. An opened file becomes a FileByteSource that owns its handle.
 */
#include "file_queries.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "handles.h"

namespace {

// The signature that marks a valid VS_FIXEDFILEINFO.
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr DWORD kFirstIniBuffer = 260;
constexpr DWORD kLargestIniBuffer = 64u << 20;
// Longer paths cannot name anything; the walk up to the root stops being worth its cost.
constexpr std::size_t kLongestPath = 32767;

// True when [inner, inner + size) lies inside data; std::less orders any two pointers, and size is
// checked against data.size() before it is subtracted, so the subtraction cannot wrap.
bool Within(const void* inner, std::size_t size, const std::vector<char>& data) {
    const std::less<const char*> before;
    const char* begin = static_cast<const char*>(inner);
    return !before(begin, data.data()) && size <= data.size() &&
           !before(data.data() + data.size() - size, begin);
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The folder that holds `path` with its trailing separator ("C:\a\b" and "C:\a\b\" give
// "C:\a\"); empty when there is none.
std::string ParentFolder(const std::string& path) {
    // "C:\" trims to "C:" and then to nothing, so the walk above it ends there.
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

class FileByteSource : public ByteSource {
  public:
    explicit FileByteSource(FileHandle file) : file_(std::move(file)) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        DWORD read = 0;
        // At most 1 GiB per call, so the count fits a DWORD.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        // A failed read sets failed_; end of file also returns 0 but leaves failed_ false.
        if (!ReadFile(file_.get(), buffer, piece, &read, nullptr)) {
            failed_ = true;
            return 0;
        }
        return read;
    }
    bool Failed() const override { return failed_; }

  private:
    FileHandle file_;
    bool failed_ = false;
};

}  // namespace

std::optional<std::string> ReadVersionValue(const std::string& path, const char* sub_block) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    // Size 0 means no version resource, or it could not be read.
    if (size == 0) return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::nullopt;
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), sub_block, &block, &length) || !block ||
        !Within(block, length, data)) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(block), length);
}

FileVersion ReadFileVersion(const std::string& path) {
    const std::optional<std::string> block = ReadVersionValue(path, "\\");
    // A block shorter than the structure yields an empty FileVersion.
    if (!block || block->size() < sizeof(VS_FIXEDFILEINFO)) return {};
    VS_FIXEDFILEINFO info;
    // Copied out, because the block's pointer need not be aligned for the structure.
    std::memcpy(&info, block->data(), sizeof info);
    if (info.dwSignature != kFixedInfoSignature) return {};
    return {HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
            HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS)};
}

bool FirstMatchIsFile(const std::string& path) {
    WIN32_FIND_DATAA entry{};
    const FindHandle search = MakeOwned<FindHandle>(FindFirstFileA(path.c_str(), &entry));
    return search && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

DiskFigures DiskSpaceOf(const std::string& path) {
    if (path.size() > kLongestPath) return {};
    // A missing path is tried upward: "C:\a\b\f" fails, then "C:\a\b\", "C:\a\" and "C:\" are
    // tried until one answers.
    for (std::string at = path; !at.empty(); at = ParentFolder(at)) {
        ULARGE_INTEGER available{}, total{};
        if (GetDiskFreeSpaceExA(at.c_str(), &available, &total, nullptr)) {
            return {available.QuadPart, total.QuadPart};
        }
    }
    return {};
}

std::string ReadIniValue(const std::string& file, const std::string& section,
                         const std::string& key) {
    std::vector<char> buffer;
    // Sizes run 260, 520, 1040 and so on; the last is 260 × 2^18 = 68,157,440 bytes, the first not
    // below kLargestIniBuffer, and a value cut even there is returned cut.
    for (DWORD size = kFirstIniBuffer;; size *= 2) {
        buffer.assign(size, '\0');
        const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "",
                                                      buffer.data(), size, file.c_str());
        // A value that does not fit comes back cut to size - 1 characters.
        if (length < size - 1 || size >= kLargestIniBuffer) {
            return std::string(buffer.data(), std::min<DWORD>(length, size - 1));
        }
    }
}

FileOpening OpenFileForReading(const std::string& path) {
    const HANDLE raw = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FileOpening opening;
    if (raw == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a missing file or path sets missing; other errors, such as denied access, leave it
        // false with no source.
        opening.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return opening;
    }
    // The handle's ownership moves into the source, which keeps it for the source's lifetime.
    opening.source = std::make_unique<FileByteSource>(FileHandle(raw));
    return opening;
}
