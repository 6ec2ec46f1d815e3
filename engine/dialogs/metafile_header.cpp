#include "dib_decoder.h"
#include "picture.h"

namespace {

constexpr std::uint32_t kEmfHeaderRecord = 1;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kEmfHeaderMinimum = 88;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
constexpr int kScreenDpi = 96;

// The standard header of a Windows metafile: type 1 (memory) or 2 (disk), header size 9 words.
bool WmfHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kWmfHeaderSize) return false;
    const unsigned type = ReadLe16(bytes, 0);
    return (type == 1 || type == 2) && ReadLe16(bytes, 2) == 9;
}

std::int64_t Signed16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(ReadLe16(bytes, at));
}

std::int64_t Signed32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(ReadLe32(bytes, at));
}

// A size that fits in an int and is not negative, else 0 (unknown).
int Side(std::int64_t value) { return value > 0 && value <= kMaxPictureSide ? static_cast<int>(value) : 0; }

}  // namespace

// An enhanced metafile starts with its header record (type 1, " EMF" at offset 40) whose
// bounds (device units) give the size. A Windows metafile is either placeable (key, handle,
// bounding box in units, units per inch, reserved, checksum, then the standard header) or
// starts with the standard header and has no size of its own.
PictureDecode ReadMetafile(std::span<const std::uint8_t> file) {
    PictureDecode decode;
    Picture& picture = decode.picture;
    if (file.size() >= kEmfHeaderMinimum && ReadLe32(file, 0) == kEmfHeaderRecord &&
        ReadLe32(file, 40) == kEmfSignature) {
        picture.format = PictureFormat::EnhancedMetafile;
        picture.width = Side(Signed32(file, 16) - Signed32(file, 8) + 1);
        picture.height = Side(Signed32(file, 20) - Signed32(file, 12) + 1);
    } else if (file.size() >= kPlaceableSize && ReadLe32(file, 0) == kPlaceableKey &&
               WmfHeader(file.subspan(kPlaceableSize))) {
        picture.format = PictureFormat::WindowsMetafile;
        const std::int64_t inch = ReadLe16(file, 14);
        if (inch > 0) {
            picture.width = Side((Signed16(file, 10) - Signed16(file, 6)) * kScreenDpi / inch);
            picture.height = Side((Signed16(file, 12) - Signed16(file, 8)) * kScreenDpi / inch);
        }
    } else if (WmfHeader(file)) {
        picture.format = PictureFormat::WindowsMetafile;
    } else {
        decode.error = "not a metafile";
        return decode;
    }
    picture.metafile.assign(reinterpret_cast<const char*>(file.data()), file.size());
    return decode;
}
