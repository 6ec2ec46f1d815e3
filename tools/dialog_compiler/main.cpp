// qordialog: compiles a dialog in the text form (see dialog_text.h) into a dialog file, or
// prints a dialog file in that form.
//
//   qordialog TEXT OUTPUT   write the dialog file of TEXT to OUTPUT; picture files named in
//                           TEXT are read relative to the folder of TEXT
//   qordialog --list FILE   print FILE in the text form
//
// Exit codes: 0 done, 1 the text has errors or the file cannot be read as a dialog file (the
// errors are printed), 2 wrong arguments or a file that cannot be read or written.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "dialog_text.h"
#include "whole_file.h"

namespace {

int Usage() {
    std::cerr << "usage: qordialog TEXT OUTPUT\n"
                 "       qordialog --list FILE\n";
    return 2;
}

int List(const std::string& path) {
    const auto bytes = toolfiles::ReadWholeFile(path);
    if (!bytes) {
        std::cerr << "qordialog: cannot read " << path << "\n";
        return 2;
    }
    const qordialog::Listed listed = qordialog::ListDialogFile(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!listed.ok()) {
        std::cerr << path << ": " << listed.error << "\n";
        return 1;
    }
    std::cout << listed.text;
    return 0;
}

int Compile(const std::string& text_path, const std::string& output_path) {
    const auto text = toolfiles::ReadWholeFile(text_path);
    if (!text) {
        std::cerr << "qordialog: cannot read " << text_path << "\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(text_path).parent_path();
    const qordialog::Compiled compiled =
        qordialog::CompileDialogText(*text, [&folder](const std::string& name) {
            return toolfiles::ReadWholeFile((folder / name).string());
        });
    for (const std::string& error : compiled.errors) std::cerr << text_path << ": " << error << "\n";
    if (!compiled.ok()) return 1;
    if (!toolfiles::WriteWholeFile(output_path, compiled.bytes)) {
        std::cerr << "qordialog: cannot write " << output_path << "\n";
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    if (std::string_view(argv[1]) == "--list") return List(argv[2]);
    return Compile(argv[1], argv[2]);
}
