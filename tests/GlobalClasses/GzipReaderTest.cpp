/*
 * Tests ReadGzipFile, which loads a whole file into a MemoryStream: gzip content is inflated and
 * anything else is copied as is. The gzip files are made here with zlib's gzopen and gzwrite, one
 * member per call, so that concatenated members can be tested. Plain, empty, missing and folder
 * paths all give a stream, empty when nothing can be read. Damaged or truncated input keeps what
 * inflated before the damage. The result never grows past kGzipLimit.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GlobalClasses/GzipReader.h"
#include "TempFolder.h"

namespace ardelio {
namespace {

using testing::ReadWhole;
using testing::TempFolder;

std::string UnpackedText(const MemoryStream& stream) {
    return std::string(stream.Chars(), stream.Size());
}

// Lines of a catalogue-like text, long enough to span several read chunks when inflated.
std::string SampleText(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += "<REC>" + std::to_string(i * 7919 % 100003) + "<NAZWA>Płytka " + std::to_string(i) + "\n";
    return text;
}

// Each member after the first is appended with "ab", so the file holds several gzip members back
// to back; mode sets only the first one's options.
std::string WriteGzip(const TempFolder& folder, const std::string& name,
                      const std::vector<std::string>& members, const char* mode = "wb") {
    const std::string file = folder.File(name);
    for (std::size_t m = 0; m < members.size(); ++m) {
        gzFile out = gzopen(file.c_str(), m == 0 ? mode : "ab");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(gzwrite(out, members[m].data(), static_cast<unsigned>(members[m].size())),
                  static_cast<int>(members[m].size()));
        gzclose(out);
    }
    return file;
}

TEST(GzipReader, GzipAndPlainContent) {
    const TempFolder folder;
    const std::string text = SampleText(40000);  // about 1.2 MB
    const struct {
        std::string name;
        std::string file;
        std::string expected;
    } cases[] = {
        {"gzip", WriteGzip(folder, "a.db", {text}), text},
        {"two gzip members", WriteGzip(folder, "b.db", {"first ", "second"}), "first second"},
        {"plain", folder.Write("c.db", text), text},
        {"empty", folder.Write("d.db", ""), ""},
        {"missing", folder.File("missing.db"), ""},
        {"folder", folder.Path().string(), ""},
    };
    for (const auto& c : cases) {
        // A stream comes back even for a missing file or a folder, positioned at 0 and ready for
        // reading.
        const auto stream = ReadGzipFile(c.file);
        ASSERT_NE(stream, nullptr) << c.name;
        EXPECT_EQ(stream->Size(), c.expected.size()) << c.name;
        EXPECT_TRUE(UnpackedText(*stream) == c.expected) << c.name;
        EXPECT_EQ(stream->Position(), 0u) << c.name;
    }
    // IsGzipFile is false both for the plain copy and for the missing file.
    EXPECT_TRUE(IsGzipFile(cases[0].file));
    EXPECT_FALSE(IsGzipFile(cases[2].file));
    EXPECT_FALSE(IsGzipFile(cases[4].file));
}

TEST(GzipReader, TruncatedGzipGivesWhatCameBeforeTheDamage) {
    const TempFolder folder;
    const std::string text = SampleText(40000);
    const std::string packed = ReadWhole(WriteGzip(folder, "full.db", {text}));
    // Keeping half the compressed bytes, the reader must return a non-empty prefix of the text and
    // nothing beyond it.
    const std::string file = folder.Write("cut.db", packed.substr(0, packed.size() / 2));
    const auto stream = ReadGzipFile(file);
    EXPECT_GT(stream->Size(), 0u);
    EXPECT_LT(stream->Size(), text.size());
    EXPECT_TRUE(text.compare(0, stream->Size(), UnpackedText(*stream)) == 0);
}

TEST(GzipReader, DamagedGzipDoesNotCrash) {
    const TempFolder folder;
    const std::string text = SampleText(40000);
    std::string packed = ReadWhole(WriteGzip(folder, "full.db", {text}));
    // 64 bytes a third of the way in are overwritten, so inflation meets corrupt data partway
    // through.
    for (std::size_t i = packed.size() / 3; i < packed.size() / 3 + 64; ++i)
        packed[i] = static_cast<char>(0xA5);
    const auto stream = ReadGzipFile(folder.Write("bad.db", packed));
    // Only the size cap is checked here; what comes out after the damage is left open.
    EXPECT_LE(stream->Size(), kGzipLimit);
    // Only a header, and a header cut short.
    EXPECT_EQ(ReadGzipFile(folder.Write("header.db", packed.substr(0, 10)))->Size(), 0u);
    EXPECT_EQ(ReadGzipFile(folder.Write("magic.db", packed.substr(0, 3)))->Size(), 0u);
}

TEST(GzipReader, StopsAtTheLimit) {
    const TempFolder folder;
    // A gzip of zeros that inflates past the limit, and a sparse plain file beyond it.
    const std::string zeros(1 << 20, '\0');
    // Level 1 compression; with the 99 appended members that follow, 100 MiB of zeros inflate,
    // which the test expects to exceed the limit.
    const std::string packed = WriteGzip(folder, "zeros.gz", std::vector<std::string>(1, zeros), "wb1");
    gzFile out = gzopen(packed.c_str(), "ab1");
    for (int i = 1; i < 100; ++i)
        gzwrite(out, zeros.data(), static_cast<unsigned>(zeros.size()));
    gzclose(out);
    const std::string plain = folder.File("big.db");
    // resize_file makes a sparse plain file 12345 bytes longer than the limit.
    std::filesystem::resize_file(folder.Write("big.db", ""), kGzipLimit + 12345);

    for (const std::string& file : {packed, plain}) {
        const auto stream = ReadGzipFile(file);
        // Both sources are cut exactly at kGzipLimit bytes, and the first and last kept bytes are
        // the zeros from the input.
        ASSERT_EQ(stream->Size(), kGzipLimit) << file;
        EXPECT_EQ(stream->Data()[0], 0);
        EXPECT_EQ(stream->Data()[kGzipLimit - 1], 0);
    }
}

}  // namespace
}  // namespace ardelio
