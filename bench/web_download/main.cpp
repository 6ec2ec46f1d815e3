// One web download through DownloadMedia, the way a web media block runs it, for
// web_download/run.sh to time against curl:
//   web_download_bench.exe http|moniker ADDRESS TARGET
// Ends 0 when the archive arrived whole, 1 when the download failed, 2 on a bad command line.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "translation_files.h"
#include "web_download.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "http") != 0 && std::strcmp(argv[1], "moniker") != 0)) {
        std::fprintf(stderr, "usage: web_download_bench http|moniker ADDRESS TARGET\n");
        return 2;
    }
    // The window the worker wakes, as the restore target is during a setup.
    HWND wake = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
    ProgressState progress;
    progress.SetSilent(true);
    // No message file is loaded: the transports' status texts are the engine's defaults.
    WindowsTranslationFiles files;
    Translations messages(files);
    WebDownloadSettings settings;
    settings.moniker_available = std::strcmp(argv[1], "moniker") == 0;
    settings.resume = false;  // a fresh copy every run
    MediaDownload download;
    download.addresses = {argv[2]};
    download.target = argv[3];
    download.progress_prefix = "Downloading Web Media: bench\r";
    download.owner = reinterpret_cast<std::uintptr_t>(wake);
    const DownloadEnd end = DownloadMedia(progress, messages, settings, download);
    // The moniker leaves its copy in the prefix's internet cache: not kept across runs.
    if (!settings.cache_file.empty()) DeleteFileA(settings.cache_file.c_str());
    if (wake) DestroyWindow(wake);
    return end == DownloadEnd::kSuccess ? 0 : 1;
}
