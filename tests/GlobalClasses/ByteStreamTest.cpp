/*
 * Tests the length-prefixed string format, the memory and file streams that carry it, and
 * WriteFileAtomically. Strings are written with WriteString and read back with ReadString, either
 * through a MemoryStream or through a FileStream on a file in a TempFolder, and the bytes are
 * compared with what is expected. The atomic-write tests check two things: a successful write
 * replaces the file, and any failure leaves the previous content in place, whether the temporary
 * file or the folder is at fault.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "TempFolder.h"

namespace ardelio {
namespace {

using testing::ReadWhole;
using testing::TempFolder;

// The stream's bytes as a string, so embedded zero bytes survive the comparison.
std::string Contents(const MemoryStream& stream) {
    return std::string(stream.Chars(), stream.Size());
}

TEST(ByteStream, WriteStringIsLengthThenBytes) {
    // Each expected encoding is a four-byte little-endian length followed by the raw bytes. 300 is
    // 0x12C, giving 2C 01 00 00, and "Ściana" counts 7 because Ś takes two bytes in UTF-8.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"PODLOGA", std::string("\x07\x00\x00\x00", 4) + "PODLOGA"},
        {"", std::string(4, '\0')},
        {std::string(300, 'x'), std::string("\x2C\x01\x00\x00", 4) + std::string(300, 'x')},
        {"Ściana", std::string("\x07\x00\x00\x00", 4) + "Ściana"},
    };
    for (const auto& c : cases) {
        MemoryStream stream;
        WriteString(stream, c.text);
        EXPECT_TRUE(Contents(stream) == c.bytes) << c.text;
        stream.Seek(0);
        // Starting from a non-empty string shows that ReadString replaces the content rather than
        // appending to it.
        std::string back = "old";
        EXPECT_TRUE(ReadString(stream, back));
        EXPECT_EQ(back, c.text);
        // Reading back consumes exactly the bytes that were written, no more.
        EXPECT_EQ(stream.Remaining(), 0u);
    }
}

TEST(ByteStream, ReadStringFailsOnShortStreams) {
    // Each case ends before the announced string is complete, so ReadString must report failure
    // whatever the length says.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty stream", ""},
        {"length cut short", std::string("\x07\x00", 2)},
        {"fewer bytes than the length", std::string("\x07\x00\x00\x00", 4) + "PODL"},
        {"huge length", std::string("\xFF\xFF\xFF\xFF", 4) + "abc"},
        {"length just past the end", std::string("\x04\x00\x00\x00", 4) + "abc"},
    };
    for (const auto& c : cases) {
        MemoryStream stream(c.bytes);
        std::string text = "old";
        EXPECT_FALSE(ReadString(stream, text)) << c.name;
        EXPECT_LT(text.capacity(), 1000u) << c.name;  // nothing was allocated for the length
    }
}

TEST(ByteStream, StringsThroughAFile) {
    const TempFolder folder;
    const std::string path = folder.File("scene.bin");
    {
        FileStream out;
        ASSERT_TRUE(out.Open(path, FileStream::Mode::Write));
        WriteString(out, "SCIANA");
        WriteString(out, "");
        WriteString(out, "żółć");
        EXPECT_TRUE(out.Close());
    }
    FileStream in;
    ASSERT_TRUE(in.Open(path, FileStream::Mode::Read));
    // Three strings of 6, 0 and 8 bytes (żółć is four two-byte letters), each after its four-byte
    // length.
    EXPECT_EQ(in.Size(), 4 + 6 + 4 + 0 + 4 + 8u);
    std::string a, b, c, d;
    EXPECT_TRUE(ReadString(in, a));
    EXPECT_TRUE(ReadString(in, b));
    EXPECT_TRUE(ReadString(in, c));
    // The fourth read meets the end of the file and fails.
    EXPECT_FALSE(ReadString(in, d));
    EXPECT_EQ(a, "SCIANA");
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, "żółć");
    FileStream missing;
    // A path through a missing folder cannot be opened for reading.
    EXPECT_FALSE(missing.Open(folder.File("none/scene.bin"), FileStream::Mode::Read));
}

TEST(ByteStream, MemoryStreamReadsWritesAndSeeks) {
    MemoryStream stream;
    // The value goes in least significant byte first, so the stream holds 04 03 02 01. Seeking to
    // 2 and writing three bytes overwrites the last two and adds one, giving five.
    EXPECT_EQ(stream.WriteValue(std::uint32_t{0x01020304}), true);
    stream.Seek(2);
    EXPECT_TRUE(stream.WriteAll("xyz", 3));
    EXPECT_EQ(stream.Size(), 5u);
    stream.Seek(0);
    char bytes[8] = {};
    // Asking for eight bytes returns only the five that exist.
    EXPECT_EQ(stream.Read(bytes, sizeof bytes), 5u);
    EXPECT_EQ(std::string(bytes, 5), std::string("\x04\x03xyz", 5));
    stream.Seek(100);  // past the end: reads nothing
    EXPECT_EQ(stream.Read(bytes, 1), 0u);
    EXPECT_EQ(stream.Remaining(), 0u);
    stream.Seek(1);  // nothing asked, nowhere to put it: nothing read
    EXPECT_EQ(stream.Read(nullptr, 0), 0u);
}

TEST(ByteStream, WriteFileAtomicallyReplacesOrKeepsTheOldFile) {
    const TempFolder folder;
    const std::string path = folder.Write("project.npf", "old");
    ASSERT_TRUE(WriteFileAtomically(path, "new content", 11));
    EXPECT_EQ(ReadWhole(path), "new content");
    ASSERT_TRUE(WriteFileAtomically(path, "", 0));
    EXPECT_EQ(ReadWhole(path), "");

    // The temporary file cannot be made: the old file stays as it was.
    folder.Write("report.html", "old");
    // A folder occupying the temporary name blocks the temporary file, so the write fails before
    // report.html is touched.
    std::filesystem::create_directory(folder.File("report.html.saving"));
    EXPECT_FALSE(WriteFileAtomically(folder.File("report.html"), "new", 3));
    EXPECT_EQ(ReadWhole(folder.File("report.html")), "old");

    // After the earlier successful writes and this failed one, no project.npf.saving is left
    // behind in the folder.
    EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder.npf"), "new", 3));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().filename(), "project.npf.saving");
}

TEST(ByteStream, WriteFileAtomicallyInAReadOnlyFolderKeepsTheOldFile) {
    // /proc takes no new files even from root, who may write into any read-only folder of ours.
    const std::string old = ReadWhole("/proc/version");
    ASSERT_FALSE(old.empty());
    EXPECT_FALSE(WriteFileAtomically("/proc/version", "new", 3));
    EXPECT_EQ(ReadWhole("/proc/version"), old);
    // Root ignores folder permissions, so the locked-folder half would not fail for root and is
    // skipped.
    if (::geteuid() == 0) return;

    const TempFolder folder;
    const std::filesystem::path sub = folder.Path() / "locked";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "project.npf").string();
    folder.Write("locked/project.npf", "old");
    // Read and execute only: the existing file stays readable, but nothing new can be created
    // beside it.
    std::filesystem::permissions(sub,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteFileAtomically(path, "new", 3));
    EXPECT_EQ(ReadWhole(path), "old");
    // Owner rights are restored afterwards, leaving the folder as it was before locking.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace ardelio
