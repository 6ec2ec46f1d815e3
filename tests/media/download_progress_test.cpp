// The progress texts and header readings of web downloads: grouped byte counts, the
// percentage rule and its wrapping counter, lengths and ranges read from headers, the resume
// offset, the status texts of the moniker's notifications, and the size of each read.
#include <gtest/gtest.h>

#include <limits>

#include "download_progress.h"
#include "moniker_status.h"
#include "read_block_size.h"

namespace {

// The minimum is included because its magnitude is one more than any positive int64 can hold.
TEST(DownloadProgress, GroupsDigitsByThree) {
    const struct {
        std::int64_t value;
        const char* grouped;
    } cases[] = {
        {0, "0"},           {999, "999"},
        {1000, "1,000"},    {2500000, "2,500,000"},
        {-1234, "-1,234"},  {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupedDigits(c.value), c.grouped) << c.value;
}

// The expected values fit one more than the whole-number percentage, capped at 100: 2,500,000 of
// 5,000,000 is 50 and gives 51, 999 of 1000 is 99 and gives 100, 1200 of 1000 is capped, and 0 of
// any total gives 1.
TEST(DownloadProgress, PercentageRuleNeverPasses100) {
    const struct {
        std::int64_t done;
        std::int64_t total;
        int percentage;
    } cases[] = {
        {1, 1000, 1},
        {999, 1000, 100},
        {1000, 1000, 100},
        {1200, 1000, 100},  // a body longer than announced
        {2500000, 5000000, 51},
        {0, 5000000, 1},
        {5000000000, 10000000000, 51},  // beyond 32 bits
        {std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(),
         100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentageOf(c.done, c.total), c.percentage) << c.done << " of " << c.total;
    }
}

// Calls with 7, 14, ... up to 700 bytes give 1 to 100 in turn, so without a total the received
// bytes play no part; the 101st call wraps back to 1.
TEST(DownloadProgress, WithoutATotalTheCounterCyclesFrom1To100) {
    DownloadPercentage percentage;
    for (int step = 1; step <= 100; ++step) ASSERT_EQ(percentage.Next(step * 7, 0), step);
    EXPECT_EQ(percentage.Next(5, 0), 1);
    EXPECT_EQ(percentage.Next(2500000, 5000000), 51);  // a known total uses the rule
}

// Without a percentage only the grouped count and its label appear, with no comma or second text.
TEST(DownloadProgress, ReceivedStatusShowsThePercentageOnlyWithATotal) {
    EXPECT_EQ(ReceivedStatus(2500000, PercentageOf(2500000, 5000000), "bytes received",
                             "% complete"),
              "2,500,000 bytes received, 51% complete");
    EXPECT_EQ(ReceivedStatus(1234, std::nullopt, "bytes received", "% complete"),
              "1,234 bytes received");
}

// Leading and trailing blanks and a CR are accepted; signs, exponents, hex, inner blanks and
// anything above the int64 maximum, 9,223,372,036,854,775,807, are rejected, while eighteen nines
// still fit.
TEST(DownloadProgress, LengthsAreDecimalDigitsThatFit) {
    EXPECT_EQ(ParseLength("100000"), 100000);
    EXPECT_EQ(ParseLength(" 42 \r"), 42);
    EXPECT_EQ(ParseLength("10000000000"), 10000000000);
    EXPECT_EQ(ParseLength("999999999999999999"), 999999999999999999);
    for (const char* bad : {"abc", "", " ", "-5", "+5", "1e9", "12 34", "0x10",
                            "9999999999999999999", "99999999999999999999999"}) {
        EXPECT_FALSE(ParseLength(bad).has_value()) << bad;
    }
}

// The name must match a whole header name, in any case; blanks after the colon are skipped, and a
// header ending in a bare LF or with no line end at all is still read.
TEST(DownloadProgress, HeaderValuesAreFoundIgnoringCase) {
    const std::string headers =
        "HTTP/1.0 206 Partial Content\r\nserver: x\r\nCONTENT-LENGTH:  92048\r\n"
        "Content-Range: bytes 7952-99999/100000\r\n\r\n";
    EXPECT_EQ(HeaderValue(headers, "Content-Length"), "92048");
    EXPECT_EQ(HeaderValue(headers, "content-range"), "bytes 7952-99999/100000");
    EXPECT_FALSE(HeaderValue(headers, "Location").has_value());
    EXPECT_FALSE(HeaderValue("X-Content-Length: 5\n", "Content-Length").has_value());
    EXPECT_EQ(HeaderValue("Location: /loop/x.7zip", "location"), "/loop/x.7zip");
}

// Only "bytes first-last/total" with first not above last gives first; a total of "*" is allowed,
// but a missing prefix, first value or total is not.
TEST(DownloadProgress, RangeStartOfAContentRange) {
    EXPECT_EQ(RangeStart("bytes 7952-99999/100000"), 7952);
    EXPECT_EQ(RangeStart("bytes 0-0/*"), 0);
    for (const char* bad : {"bytes */100000", "7952-99999/100000", "bytes 9-3/10", "bytes x-9/10",
                            "bytes 5-9", ""}) {
        EXPECT_FALSE(RangeStart(bad).has_value()) << bad;
    }
}

// The offset is the size less 2048, floored at 0, and 0 whenever resuming is off: 10000 gives
// 7952, 2049 gives 1.
TEST(DownloadProgress, ResumeFetchesTheLast2048BytesAgain) {
    EXPECT_EQ(ResumeOffset(10000, true), 7952);
    EXPECT_EQ(ResumeOffset(2049, true), 1);
    EXPECT_EQ(ResumeOffset(2048, true), 0);
    EXPECT_EQ(ResumeOffset(0, true), 0);
    EXPECT_EQ(ResumeOffset(10000, false), 0);
}

// Status texts indexed by notification code: entry 0 is empty, codes 1 to 5 get their own texts,
// entries up to 33 are filled with a placeholder and entry 14 is set apart.
DownloadTexts Texts() {
    DownloadTexts texts;
    texts.moniker_status = {"", "Locating resource", "Connecting to", "Redirecting to",
                            "Beginning data transfer", "Transferring data"};
    texts.moniker_status.resize(34, "later");
    texts.moniker_status[14] = "Saving download information";
    return texts;
}

// A known code gives its text, a blank and the extra text; an empty text (code 0) or a code past
// the table (99) gives the extra text alone.
TEST(MonikerStatus, NotificationsBecomeStatusTexts) {
    const DownloadTexts texts = Texts();
    const struct {
        unsigned long code;
        const char* extra;
        const char* status;
    } cases[] = {
        {2, "127.0.0.1", "Connecting to 127.0.0.1"},
        {1, "", "Locating resource"},
        {14, "C:\\cache\\blob[0]", "Saving download information C:\\cache\\blob[0]"},
        {0, "only the extra text", "only the extra text"},
        {99, "unknown code", "unknown code"},
    };
    for (const auto& c : cases) {
        // A fresh MonikerProgress per case, so no counter state carries from one case to the next.
        MonikerProgress progress(texts);
        EXPECT_EQ(progress.Notify(0, 0, c.code, c.extra).status, c.status) << c.code;
    }
}

// Code 5 reports the received count in place of its extra text; without a total the object's
// counter steps 1 then 2 across calls.
TEST(MonikerStatus, TransferringDataShowsTheReceivedBytes) {
    const DownloadTexts texts = Texts();
    MonikerProgress progress(texts);
    const MonikerReport known = progress.Notify(2500000, 5000000, 5, "http://h/x.7zip");
    EXPECT_EQ(known.percentage, 51);
    EXPECT_EQ(known.status, "2,500,000 bytes received, 51% complete");
    const MonikerReport unknown = progress.Notify(1234567, 0, 5, "http://h/x.7zip");
    EXPECT_EQ(unknown.status, "1,234,567 bytes received");
    EXPECT_EQ(unknown.percentage, 1);  // the counter's first step
    EXPECT_EQ(progress.Notify(1234568, 0, 5, "").percentage, 2);
}

// A fast link grows the block to its maximum in a few reads; a slow one (the trickling server)
// shrinks it back, so that a report, and a cancel, is never far away.
TEST(ReadBlockSize, GrowsWhileReadsAreQuickAndShrinksWhenSlow) {
    ReadBlockSize size;
    EXPECT_EQ(size.Next(0), ReadBlockSize::kMinimum);
    EXPECT_EQ(size.Next(10000), 10000u);  // what is already there is taken whole
    EXPECT_EQ(size.Next(1u << 30), ReadBlockSize::kMaximum);
    // Ten reads followed by After with 1 grow the block to kMaximum.
    for (int read = 0; read < 10; ++read) size.After(size.Next(0), 1);
    EXPECT_EQ(size.Next(0), ReadBlockSize::kMaximum);
    size.After(ReadBlockSize::kMaximum, 100);  // neither quick nor slow: kept
    EXPECT_EQ(size.Next(0), ReadBlockSize::kMaximum);
    // Twenty reads followed by After with 5000 shrink it back to kMinimum.
    for (int read = 0; read < 20; ++read) size.After(size.Next(0), 5000);
    EXPECT_EQ(size.Next(0), ReadBlockSize::kMinimum);
}

}  // namespace
