// Find All Files over a folder tree, the way the engine runs it: the recursive search with
// recursion and folders on its worker thread (a long operation of a silent run), the paths
// joined into the result text. Prints the number of entries, the length of the text and the
// time inside the process. run.sh times it against "cmd /c dir /s /b" of the same tree.
//   file_search_bench.exe FOLDER
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "comma_text.h"
#include "progress.h"
#include "runner_platform_windows.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_search_bench FOLDER\n");
        return 2;
    }
    ProgressState progress;
    progress.SetSilent(true);
    WindowsRunnerPlatform platform(progress);
    FileSearchRequest request;
    request.pattern = std::string(argv[1]) + "\\*.*";
    request.recurse = true;
    request.include_folders = true;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> found = platform.FindAllFiles(
        progress, request, [&platform] { return platform.GuardRedirection("Win32"); });
    const std::string text = ToDelimitedText(found, '|');
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%zu entries, %zu bytes of result text, %.3f s in the process\n", found.size(),
                text.size(), spent.count());
    return found.empty() ? 1 : 0;
}
