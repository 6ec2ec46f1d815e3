#pragma once

// Dialog text form: a readable form of dialog files, compiled into the binary dialog file that
// the engine reads (resource header + binary form stream), and printed back from one. Used
// in-process by tests and by the command-line front end `qordialog`.
//
// Form
// ----
// Free layout: line breaks and blanks separate tokens and are otherwise ignored; `//` starts a
// comment to the end of the line (outside texts).
//
// Directives, before the first record, each at most once:
//   @resource-name NAME   the resource name of the header (default: the root's class name in
//                         upper case)
//   @resource-type N      the resource type (default 10; any other value is refused by readers)
//   @memory-flags N       default 4144 (0x1030)
//   @stream-size N        the header's size field (default: the length of the stream)
//   @signature 'TEXT'     the stream signature (default 'TPF0')
//   @no-header            write the stream alone, without the resource header
//
// Records:
//   object Name: TClass          a component record; its properties, then its child records
//   inherited Name: TClass       the same with the prefix flag "inherited" (inline: "inline")
//   object Name: TClass [3]      with a child position (prefix flag 2 and the integer)
//   end                          ends the innermost record
//   raw 01 FF ...                bytes written as they are at this point of the record
// A property after a child record is refused (the format keeps properties first).
//
// Properties: `Path = value`, Path a dotted name (Font.Name, Lines.Strings). Values:
//   12  -300  70000  5000000000  integer of the smallest type that holds it (8/16/32/64-bit)
//   int8(5) int16(5) int32(5) int64(5)   an integer of that width
//   1.5  -2.5e-3                 80-bit extended float
//   single(1.5) double(1.5) date(45000.25)   32-bit, 64-bit float, date (days since 1899-12-30)
//   extended(1.5)                the same as 1.5; extended80(HEX) gives the 10 bytes exactly
//   currency(-12.3456)           currency, at most four decimals
//   'It''s'#13#10'ok'            8-bit text: quoted parts ('' is a quote) and #N byte codes,
//                                written without blanks between; `+` joins texts over lines.
//                                Short text when at most 255 bytes, else long text
//   long('...')                  long text whatever its length
//   wide('...')                  UTF-16 text: quoted parts are UTF-8, #N is a UTF-16 unit
//   utf8('...')                  UTF-8 text: quoted parts and #N bytes as they are
//   clRed  alClient  Button1     identifier; ident('any text') for one that is not a name
//   True  False  nil  null       the types true, false, nil and null (type 0, which ends a
//                                list: refused inside one)
//   [akLeft, akTop]              set
//   ( value value ... )          list
//   { 0A 0B0C ... }              binary (hexadecimal digits; blanks and line breaks ignored)
//   < item Prop = v end  item 5 Prop = v end >   collection; `item N` gives an index
//   picture(TPNGImage, 'a.png')  picture data: the class name, then the file as that class
//                                stores it (TBitmap, TJPEGImage: 32-bit length first;
//                                TMetafile: a length counting its own 4 bytes; others: bare)
//   raw(06 03 41 42)             bytes written in place of the whole value, type byte included
//
// Files named by picture() are read through the caller's reader (the command line resolves
// them against the folder of the text file).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qordialog {

struct Compiled {
    std::string bytes;                // the dialog file
    std::vector<std::string> errors;  // "line N: ..."; empty on success
    bool ok() const { return errors.empty(); }
};

// Reads a file named in the text; nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& name)>;

Compiled CompileDialogText(std::string_view text, const FileReader& read_file = {});

struct Listed {
    std::string text;   // the text form; compiling it gives the same bytes
    std::string error;  // the reader's message when the file cannot be parsed
    bool ok() const { return error.empty(); }
};

Listed ListDialogFile(std::span<const std::uint8_t> bytes);

}  // namespace qordialog
