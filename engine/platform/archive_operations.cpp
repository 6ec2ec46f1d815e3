/*
 * Lists and extracts archives by turning the archive library's integer error codes into results
 * that carry texts. A listing failure comes back through ListingFailureText and an extraction
 * failure through ExtractionFailureText. ExtractFromArchive reuses ListArchive when it is given no
 * names, so a whole-archive extraction first lists the archive with the same password.
 */
#include "archive_operations.h"

#include "archive_failures.h"
#include "archive_library.h"

ArchiveListResult ListArchive(const std::string& archive, const std::string& password) {
    ArchiveEntryNames listing = ListArchiveEntries(archive, password);
    ArchiveListResult result;
    // Any nonzero code is a failure: `ok` stays false and `names` stays empty.
    if (listing.error != 0) {
        result.failure = ListingFailureText(listing.error);
        return result;
    }
    result.ok = true;
    result.names = std::move(listing.names);
    return result;
}

ArchiveExtractResult ExtractFromArchive(const std::string& archive, const std::string& password,
                                        const std::string& target,
                                        const std::optional<std::vector<std::string>>& names,
                                        const ExtractionProgress& progress, bool keepFolders,
                                        bool overwrite) {
    ArchiveExtractionRequest request;
    request.archive = archive;
    request.password = password;
    request.target = target;
    // The request's flag is the inverse of the caller's, so keepFolders == true extracts with the
    // stored paths.
    request.discardPaths = !keepFolders;
    request.overwrite = overwrite;
    request.progress = progress;
    // A given list is used as it stands, an empty vector included. Only nullopt triggers a
    // listing.
    if (names) {
        request.names = *names;
    } else {
        ArchiveListResult listing = ListArchive(archive, password);
        // The listing's failure text is passed on unchanged, and nothing is extracted.
        if (!listing.ok) return {false, listing.failure};
        request.names = std::move(listing.names);
    }
    const int32_t error = ExtractArchiveEntries(request);
    if (error != 0) return {false, ExtractionFailureText(error)};
    return {true, {}};
}
