/*
 * Loads a flat-text database, either plain or gzip-compressed, whose text holds "DATABASE". It
 * parses the tag-delimited markup into tables, records and values held as byte slices into the
 * loaded text, and serves them by table, field name and row, converting Windows-1250 bytes to
 * UTF-8 on the way out. Load and LoadFromMemory choose the plain path when "DATABASE" appears
 * before any zero byte. Parse then walks every '<' and '>': OnTag reacts to DATE, TABLE, TR and TD
 * tags and OnText stores the text that follows. A table must be selected before the row accessors,
 * which go through rows_, the order SortBy rearranges; FlatTextParserCustom1 adds a
 * case-insensitive search in that order.
 */
#include "catalogue/FlatTextParser.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/GzipReader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ardelio {

namespace {

// The word whose presence before any zero byte marks a plain database text.
constexpr std::string_view kDatabase = "DATABASE";
// Bytes asked of the file per read.
constexpr std::size_t kReadChunk = 1 << 16;

// Windows-1250 upper case: ASCII and the accented letters of the code page.
constexpr std::array<std::uint8_t, 256> MakeUpperTable() {
    // Starts as the identity, so bytes without a case form map to themselves; CompareIgnoringCase
    // reads every byte through this table.
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 0x20);
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) table[c] = static_cast<std::uint8_t>(c - 0x20);
    const std::pair<int, int> pairs[] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E},
                                         {0x9F, 0x8F}, {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA},
                                         {0xBE, 0xBC}, {0xBF, 0xAF}};
    for (const auto& [lower, upper] : pairs)
        table[lower] = static_cast<std::uint8_t>(upper);
    return table;
}
constexpr auto kUpper = MakeUpperTable();

// The bytes read as text up to their first zero byte contain "DATABASE".
bool ContainsDatabase(std::string_view bytes) {
    // For "ab\0DATABASE" the zero comes first and the answer is false.
    const std::size_t at = bytes.find(kDatabase);
    return at != std::string_view::npos && bytes.substr(0, at).find('\0') == std::string_view::npos;
}

std::string_view AsChars(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Bytes that a text needs care for: tab, CR and LF are removed, "|" splits a value.
constexpr bool IsSpecial(std::uint8_t c) {
    // '|' is kept here only so that texts holding it take the splitting path.
    return c == '\t' || c == '\r' || c == '\n' || c == '|';
}

// Bit k set when byte k of the block (n <= 64 bytes) is '<' or '>'. ('<' | 2) == ('>' | 2) == '>',
// and no other byte gives '>' that way.
std::uint64_t DelimiterMask(const std::uint8_t* data, std::size_t n) {
    // For the block "a<b>" bits 1 and 3 are set, giving 0b1010; Parse walks these bits from the
    // lowest.
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    // Only full 64-byte blocks take the vector path; the last, shorter block is tested byte by
    // byte.
    if (n == 64) {
        const __m128i two = _mm_set1_epi8(2), gt = _mm_set1_epi8('>');
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
            const auto bits =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(chunk, two), gt)));
            mask |= static_cast<std::uint64_t>(bits) << (16 * part);
        }
        return mask;
    }
#endif
    for (std::size_t k = 0; k < n; ++k)
        if ((data[k] | 2) == '>') mask |= std::uint64_t{1} << k;
    return mask;
}

// True when [begin, end) holds a special byte; size bounds the readable bytes.
bool HasSpecial(const std::uint8_t* data, std::size_t begin, std::size_t end, std::size_t size) {
#if defined(__SSE2__)
    // Each 16-byte load is made only when all of it lies below size, even if part of it lies past
    // end.
    const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                  bar = _mm_set1_epi8('|');
    for (; begin + 16 <= size && begin < end; begin += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + begin));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, tab), _mm_cmpeq_epi8(chunk, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, bar)));
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(special));
        // Bits past end are dropped: for begin 0, end 5 and size 100, one load is made and only
        // its low five bits count.
        if (end - begin < 16) bits &= (1u << (end - begin)) - 1;
        if (bits != 0) return true;
    }
#else
    (void)size;
#endif
    // Finishes what the vector loop left, either the tail near size or the whole range without
    // SSE2.
    for (; begin < end; ++begin)
        if (IsSpecial(data[begin])) return true;
    return false;
}

// What one pass over a tag finds: letter pairs that start the words of the tests (the longer
// words are checked only when their pair is there) and the first and last double quote.
struct TagScan {
    // Set when a '/' occurs anywhere in the tag, or when the pair TR, TD, TA or DA occurs.
    bool slash = false, tr = false, td = false, ta = false, da = false;
    // With no quote both equal end, which OnTag reads as no name.
    std::size_t firstQuote = 0, lastQuote = 0;  // == end when there is none
};

// Scans the tag once, 16 bytes at a time, so OnTag can skip its substring searches when the needed
// letter pair is absent.
void ScanTag(const std::uint8_t* data, std::size_t begin, std::size_t end, std::size_t size, TagScan& scan) {
    scan.firstQuote = scan.lastQuote = end;
#if defined(__SSE2__)
    const __m128i letterT = _mm_set1_epi8('T'), letterR = _mm_set1_epi8('R'), letterD = _mm_set1_epi8('D'),
                  letterA = _mm_set1_epi8('A'), quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('/');
    // Carries say whether the previous chunk ended in T or D, so a pair split across two chunks is
    // still found.
    std::uint32_t carryT = 0, carryD = 0, slashes = 0;
    for (std::size_t at = begin; at < end; at += 16) {
        const std::size_t n = std::min<std::size_t>(16, end - at);
        __m128i chunk;
        // Near the end of the buffer the chunk is copied into a zeroed block rather than loaded
        // past size.
        if (at + 16 <= size) {
            chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        } else {
            alignas(16) std::uint8_t copy[16] = {};
            std::memcpy(copy, data + at, n);
            chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
        }
        // Lanes past end are masked off; with 5 bytes left, keep is 0b11111.
        const std::uint32_t keep = n == 16 ? 0xFFFFu : (1u << n) - 1;
        const auto mask = [&](__m128i letter) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, letter))) & keep;
        };
        const std::uint32_t t = mask(letterT), d = mask(letterD), a = mask(letterA), q = mask(quote);
        // Shifting a letter's bits left by one marks the byte after each T or D; AND with the
        // second letter finds the pair.
        const std::uint32_t afterT = (t << 1) | carryT, afterD = (d << 1) | carryD;
        const std::uint32_t r = mask(letterR);
        scan.tr |= (afterT & r) != 0;
        scan.td |= (afterT & d) != 0;
        scan.ta |= (afterT & a) != 0;
        scan.da |= (afterD & a) != 0;
        slashes |= mask(slash);
        if (q != 0) {
            // Lowest set bit gives the first quote of the whole tag; only the first chunk with a
            // quote sets it.
            if (scan.firstQuote == end) scan.firstQuote = at + static_cast<std::size_t>(__builtin_ctz(q));
            // Highest set bit: with only bit 5 set, 31 − clz gives 5, so lastQuote ends as the
            // final quote of the tag.
            scan.lastQuote = at + 31 - static_cast<std::size_t>(__builtin_clz(q));
        }
        carryT = (t >> 15) & 1;
        carryD = (d >> 15) & 1;
    }
    scan.slash = slashes != 0;
#else
    (void)size;
    // Byte-by-byte version that finds the same pairs and quotes.
    std::uint8_t previous = 0;
    for (std::size_t k = begin; k < end; ++k) {
        const std::uint8_t c = data[k];
        scan.slash |= c == '/';
        scan.tr |= previous == 'T' && c == 'R';
        scan.td |= previous == 'T' && c == 'D';
        scan.ta |= previous == 'T' && c == 'A';
        scan.da |= previous == 'D' && c == 'A';
        if (c == '"') {
            if (scan.firstQuote == end) scan.firstQuote = k;
            scan.lastQuote = k;
        }
        previous = c;
    }
#endif
}

// Reads the file for the plain-text test: stops early once a zero byte shows before any
// "DATABASE"; otherwise reads everything up to the reader's limit. plain tells which case held.
bool ReadForPlainTest(const std::string& path, std::vector<std::uint8_t>& bytes, bool& plain) {
    // Returns false only when the file cannot be opened; read errors just end the loop with what
    // was read.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    struct stat info {};
    // Reserves for the whole file up to the limit, plus one chunk, so the resize below seldom
    // reallocates.
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0)
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kGzipLimit) + kReadChunk);
    plain = false;
    std::size_t checked = 0;  // bytes known to hold neither a zero nor the word's end
    while (bytes.size() < kGzipLimit) {
        const std::size_t before = bytes.size();
        const std::size_t ask = std::min(kReadChunk, kGzipLimit - before);
        bytes.resize(before + ask);
        const std::size_t got = std::fread(bytes.data() + before, 1, ask, file);
        bytes.resize(before + got);
        if (got == 0) break;
        if (!plain) {
            const std::string_view all = AsChars(bytes);
            const std::size_t zero = all.find('\0', before);
            // The search restarts eight bytes before the previous end, so a word split across two
            // reads ("DATA" then "BASE") is still found.
            const std::size_t from = checked > kDatabase.size() ? checked - kDatabase.size() : 0;
            const std::size_t limit = zero == std::string_view::npos ? all.size() : zero;
            // Only the bytes before the first zero are searched.
            plain = all.substr(from, limit - from).find(kDatabase) != std::string_view::npos;
            // A zero with no word before it settles the answer, so the rest of the file is not
            // read.
            if (!plain && zero != std::string_view::npos) break;
            checked = all.size();
        }
    }
    std::fclose(file);
    return true;
}

// Text comparison of the sort: bytes as unsigned, up to the first zero byte. The key keeps the
// first eight bytes big-endian so that most comparisons never touch the text.
struct TextKey {
    // The first eight bytes packed big-endian and padded with zeros: "AB" gives
    // 0x4142000000000000, so integer order equals byte order.
    std::uint64_t prefix = 0;
    std::uint32_t offset = 0;  // into the key arena
    std::uint32_t length = 0;
};

// Orders keys by unsigned bytes, then by length; its offsets point into arena.
struct TextLess {
    const char* arena;
    bool operator()(const TextKey& a, const TextKey& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        // Equal prefixes and one side at most eight bytes long mean one value begins the other, so
        // the shorter comes first; equal lengths are equal.
        if (a.length <= 8 || b.length <= 8) return a.length < b.length;
        // Bytes past the first eight, compared only over the shorter length.
        const std::uint32_t n = std::min(a.length, b.length) - 8;
        const int order = std::memcmp(arena + a.offset + 8, arena + b.offset + 8, n);
        return order != 0 ? order < 0 : a.length < b.length;
    }
};

// The classic recursive partition sort over [low, high], pivot the middle row taken before any
// exchange, whole rows exchanged. The smaller part recurses and the larger loops, which keeps the
// stack shallow without changing the result (the two parts are disjoint). A crafted order can
// make this quadratic: past a generous budget of comparisons the rest is finished by a stable
// sort, which gives the same keys in the same order, only equal keys may then differ in order.
template <typename Key, typename Less>
class PartitionSorter {
public:
    // Sorts keys and rearranges rows in the same way; both vectors are borrowed, must have equal
    // sizes and must outlive the sorter.
    PartitionSorter(std::vector<Key>& keys, std::vector<std::uint32_t>& rows, Less less)
        : keys_(keys), rows_(rows), less_(less) {
        const double n = static_cast<double>(keys.size());
        // For 1000 keys: 64 × 1000 × (log2 1001 + 1) ≈ 701,900, plus 1024, about 703,000
        // comparisons.
        budget_ = static_cast<std::uint64_t>(64.0 * n * (std::log2(n + 1.0) + 1.0)) + 1024;
    }

    void Run() {
        if (keys_.size() < 2) return;
        // Sort returns false once the budget is spent; the partly sorted arrays are then finished
        // by FinishStable.
        if (!Sort(0, static_cast<std::int64_t>(keys_.size()) - 1)) FinishStable();
    }

private:
    bool Sort(std::int64_t low, std::int64_t high) {
        while (true) {
            std::int64_t i = low, j = high;
            // The pivot is copied by value, so the exchanges below cannot change the value being
            // compared.
            const Key pivot = keys_[static_cast<std::size_t>((low + high) / 2)];
            do {
                // The pivot value lies inside [low, high], so both scans stop within the range.
                while (IsLess(keys_[i], pivot))
                    ++i;
                while (IsLess(pivot, keys_[j]))
                    --j;
                // Exchanges keys and rows together, which keeps every key paired with its row.
                if (i <= j) {
                    std::swap(keys_[i], keys_[j]);
                    std::swap(rows_[i], rows_[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The budget is checked once per partition step, and a false answer travels up through
            // every level.
            if (spent_ > budget_) return false;
            // After partitioning, [low, j] holds keys not greater than the pivot and [i, high]
            // keys not less.
            if (j - low < high - i) {
                if (low < j && !Sort(low, j)) return false;
                if (i >= high) return true;
                low = i;
            } else {
                if (i < high && !Sort(i, high)) return false;
                if (low >= j) return true;
                high = j;
            }
        }
    }

    // Each comparison of the partition sort is counted against the budget.
    bool IsLess(const Key& a, const Key& b) {
        ++spent_;
        return less_(a, b);
    }

    // Sorts indices by key, then rebuilds both vectors in that order so keys and rows stay paired.
    void FinishStable() {
        std::vector<std::uint32_t> order(keys_.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return less_(keys_[a], keys_[b]); });
        std::vector<Key> keys(keys_.size());
        std::vector<std::uint32_t> rows(rows_.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            keys[k] = keys_[order[k]];
            rows[k] = rows_[order[k]];
        }
        keys_.swap(keys);
        rows_.swap(rows);
    }

    std::vector<Key>& keys_;
    std::vector<std::uint32_t>& rows_;
    Less less_;
    std::uint64_t budget_ = 0;
    std::uint64_t spent_ = 0;
};

// A number in the user's notation (the process locale's decimal separator), spaces around it
// allowed; anything else is no number and counts as -1.
double NumberOrMinusOne(std::string_view text, char separator) {
    // With ',' as separator " 12,5 " gives 12.5, "12.5" gives -1, "1e3" gives 1000 and "abc" gives
    // -1.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // from_chars does not take a leading '+', so one is dropped, except before '-'; "+-5" keeps it
    // and fails.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    // Longer texts would not fit the buffer, so they count as no number.
    if (text.empty() || text.size() > 400) return -1.0;
    char buffer[401];
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        // The separator is tested first, so when the separator is '.' a '.' is accepted.
        if (c == separator)
            c = '.';
        else if (c == '.')
            return -1.0;
        buffer[k] = c;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    // The whole text must be consumed, and infinities and NaNs are refused, so every key is finite
    // or -1.
    if (error != std::errc() || end != buffer + text.size() || !std::isfinite(value)) return -1.0;
    return value;
}

// The first character of the process locale's decimal point, or '.' when the locale gives none.
char DecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

}  // namespace

FlatTextParser::FlatTextParser() = default;

// Clear releases every buffer.
FlatTextParser::~FlatTextParser() {
    Clear();
}

// Swapping with empty vectors frees the capacity, not only the contents.
void FlatTextParser::Clear() {
    ReleaseTable();
    std::vector<std::uint8_t>().swap(text_);
    std::vector<Table>().swap(tables_);
    std::vector<std::uint32_t>().swap(recordValues_);
    std::vector<Slice>().swap(values_);
    std::vector<Slice>().swap(names_);
    date_.clear();
    loaded_ = false;
    datePending_ = valuePending_ = false;
}

// Bytes read for the test are reused on the plain path; otherwise they are dropped and the file is
// read again through the gzip reader.
bool FlatTextParser::Load(const std::string& path) {
    Clear();
    std::vector<std::uint8_t> bytes;
    bool plain = false;
    // A file that cannot be opened, and an empty one, both fail.
    if (!ReadForPlainTest(path, bytes, plain) || bytes.empty()) return false;
    if (plain) return LoadPlain(std::move(bytes));
    std::vector<std::uint8_t>().swap(bytes);
    auto stream = ReadGzipFile(path);
    return LoadDecompressed(std::move(stream->Data()));
}

// Same choice as Load, made on bytes in memory; a plain text is kept up to kGzipLimit bytes.
bool FlatTextParser::LoadFromMemory(std::string_view fileBytes) {
    Clear();
    if (fileBytes.empty()) return false;
    if (ContainsDatabase(fileBytes)) {
        const auto kept = fileBytes.substr(0, kGzipLimit);
        return LoadPlain(std::vector<std::uint8_t>(kept.begin(), kept.end()));
    }
    // The gzip reader works on files; an anonymous in-memory file keeps its behaviour exact.
    const int fd = memfd_create("ardelio-db", MFD_CLOEXEC);
    // A write that stops short leaves the stream null, and the load fails.
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < fileBytes.size()) {
        const ssize_t n = write(fd, fileBytes.data() + written, fileBytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    std::unique_ptr<MemoryStream> stream;
    // The path through /proc lets the file-based reader open the same descriptor.
    if (written == fileBytes.size()) stream = ReadGzipFile("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    return stream && LoadDecompressed(std::move(stream->Data()));
}

// Never fails: the caller has already found the word.
bool FlatTextParser::LoadPlain(std::vector<std::uint8_t> bytes) {
    text_ = std::move(bytes);
    loaded_ = true;
    Parse();
    return true;
}

bool FlatTextParser::LoadDecompressed(std::vector<std::uint8_t> bytes) {
    // A decompressed text without the word before a zero byte is refused, and the parser is left
    // cleared.
    if (bytes.empty() || !ContainsDatabase(AsChars(bytes))) {
        Clear();
        return false;
    }
    text_ = std::move(bytes);
    loaded_ = true;
    Parse();
    return true;
}

// A text reached while a date or a value waits; simple when it holds no special byte.
[[gnu::always_inline]] inline void FlatTextParser::OnText(std::size_t begin, std::size_t end, bool simple) {
    // Shared between both branches; begin and end index text_.
    std::uint8_t* data = text_.data();
    std::size_t out = end;
    // With no special byte the text is taken as it lies, in one slice.
    if (!simple) {
        // Tabs and line ends go; the text is shortened where it lies, nothing reads it again.
        out = begin;
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint8_t c = data[k];
            if (c != '\t' && c != '\r' && c != '\n') data[out++] = c;
        }
    }
    // A pending date takes the text; a pending value then stays pending for the next text.
    if (datePending_) {
        date_.assign(reinterpret_cast<const char*>(data) + begin, out - begin);
        datePending_ = false;
        return;
    }
    valuePending_ = false;
    // Texts that come before the current table's first record are dropped.
    if (tables_.empty() || recordValues_.size() <= tables_.back().firstRecord) return;
    // A simple text has no '|', so a single slice equals what AppendSplit would give.
    if (simple)
        values_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
    else
        AppendSplit(values_, begin, out);
}

// Handles the bytes between '<' and '>'; order decides: DATE, then TABLE, then TR, then TD.
[[gnu::always_inline]] inline void FlatTextParser::OnTag(std::size_t begin, std::size_t end) {
    const std::uint8_t* tag = text_.data();
    // A closing tag does nothing.
    if (tag[begin] == '/') return;
    TagScan scan;
    ScanTag(tag, begin, end, text_.size(), scan);
    const bool slash = scan.slash, tr = scan.tr, td = scan.td, ta = scan.ta, da = scan.da;
    const std::size_t firstQuote = scan.firstQuote, lastQuote = scan.lastQuote;
    // A '/' anywhere in the tag makes it ignored.
    if (slash) return;
    const std::string_view text(reinterpret_cast<const char*>(tag) + begin, end - begin);
    // The cheap pair test from the scan guards each substring search.
    const bool date = da && text.find("DATE") != std::string_view::npos;
    const bool table = ta && text.find("TABLE") != std::string_view::npos;
    // A name needs at least one byte between its first and last quote; for TD NAME="Price" the
    // quotes sit at 8 and 14, giving offset 9 and length 5.
    const bool quotedName = firstQuote != end && lastQuote > firstQuote + 1;
    const Slice name{static_cast<std::uint32_t>(firstQuote + 1),
                     quotedName ? static_cast<std::uint32_t>(lastQuote - firstQuote - 1) : 0};
    if (date) {
        datePending_ = true;
    } else if (table) {
        // A table's records and names start at the current counts; the next table's starts mark
        // where this one ends.
        tables_.push_back({name, quotedName, static_cast<std::uint32_t>(recordValues_.size()),
                           static_cast<std::uint32_t>(names_.size())});
    } else if (tr) {
        // Each record stores the index of its first value; a TR before any TABLE is ignored.
        if (!tables_.empty()) recordValues_.push_back(static_cast<std::uint32_t>(values_.size()));
    } else if (td) {
        // A TD without a quoted name, outside a table or before the table's first TR gives neither
        // a name nor a value.
        if (!quotedName || tables_.empty()) return;
        const std::size_t records = recordValues_.size() - tables_.back().firstRecord;
        if (records == 0) return;
        // Later records' names are never read: only the first record's are kept.
        if (records == 1) AppendSplit(names_, name.offset, name.offset + name.length);
        // The next text becomes this field's value.
        valuePending_ = true;
    }
}

// Walks the delimiters in order: the bytes between two delimiters are a tag when the later one is
// '>', and text when it is '<'.
void FlatTextParser::Parse() {
    datePending_ = valuePending_ = false;
    // A text of fewer than two bytes yields no tables.
    if (text_.size() < 2) return;
    // Room for a typical database's records and values; pages never touched cost nothing.
    values_.reserve(text_.size() / 16 + 16);
    recordValues_.reserve(text_.size() / 128 + 16);
    const std::uint8_t* data = text_.data();
    // The last byte is never examined.
    const std::size_t end = text_.size() - 1;
    // Start of the bytes after the last delimiter seen.
    std::size_t segment = 0;
    // Blocks cover every byte except the last; ScanTag and HasSpecial still get the full size as
    // their reading bound.
    for (std::size_t block = 0; block < end; block += 64) {
        // Texts are only shortened in place, never moved across a delimiter, so the mask holds.
        std::uint64_t delimiters = DelimiterMask(data + block, std::min<std::size_t>(64, end - block));
        // Clears the lowest bit each round, so delimiters are handled in order.
        while (delimiters != 0) {
            const std::size_t pos = block + static_cast<std::size_t>(__builtin_ctzll(delimiters));
            delimiters &= delimiters - 1;
            // Empty spans, as in "><", reach neither handler, so a pending value stays pending.
            if (pos > segment) {
                if (data[pos] != '<') {
                    if (data[segment] != '/') OnTag(segment, pos);
                } else if (datePending_ || valuePending_) {
                    // For "<TABLE>" the '>' at 6 hands bytes 1 to 6 to OnTag.
                    OnText(segment, pos, !HasSpecial(data, segment, pos, text_.size()));
                }
            }
            // The next span starts after this delimiter.
            segment = pos + 1;
        }
    }
}

// Appends a text as the record string does: the text and a "|", later split at every "|".
void FlatTextParser::AppendSplit(std::vector<Slice>& target, std::size_t begin, std::size_t end) const {
    // "a|b|" gives three slices, "a", "b" and an empty one; an empty range gives one empty slice.
    const std::uint8_t* data = text_.data();
    std::size_t piece = begin;
    for (std::size_t k = begin; k < end; ++k) {
        if (data[k] != '|') continue;
        target.push_back({static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(k - piece)});
        piece = k + 1;
    }
    target.push_back({static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(end - piece)});
}

// A table's records end where the next table's begin, and the last table's at the end of all
// records.
std::uint32_t FlatTextParser::TableRecordsEnd(std::size_t table) const {
    return table + 1 < tables_.size() ? tables_[table + 1].firstRecord
                                      : static_cast<std::uint32_t>(recordValues_.size());
}

// Same rule for field names.
std::uint32_t FlatTextParser::TableNamesEnd(std::size_t table) const {
    return table + 1 < tables_.size() ? tables_[table + 1].firstName
                                      : static_cast<std::uint32_t>(names_.size());
}

// Same rule for a record's values.
std::uint32_t FlatTextParser::RecordValuesEnd(std::size_t record) const {
    return record + 1 < recordValues_.size() ? recordValues_[record + 1]
                                             : static_cast<std::uint32_t>(values_.size());
}

// Compares byte by byte after mapping through kUpper, and a shorter text that matches the start
// comes first: "abc" against "ABD" gives -1.
int FlatTextParser::CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const int x = kUpper[static_cast<std::uint8_t>(a[k])], y = kUpper[static_cast<std::uint8_t>(b[k])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Converts the name to Windows-1250 and returns the first named table that matches ignoring case;
// on failure nothing stays selected.
bool FlatTextParser::SelectTable(std::string_view name) {
    ReleaseTable();
    const std::string wanted = Utf8ToCp1250(name);
    for (std::size_t t = 0; t < tables_.size(); ++t)
        if (tables_[t].named && CompareIgnoringCase(Bytes(tables_[t].name), wanted) == 0)
            return SelectIndex(t);
    return false;
}

// An index out of range leaves nothing selected.
bool FlatTextParser::SelectTableAt(int index) {
    ReleaseTable();
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size()) return false;
    return SelectIndex(static_cast<std::size_t>(index));
}

// rows_ starts as the table's records in file order: records 10 to 14 give {10, 11, 12, 13, 14}.
bool FlatTextParser::SelectIndex(std::size_t table) {
    const std::uint32_t first = tables_[table].firstRecord, last = TableRecordsEnd(table);
    selected_ = static_cast<int>(table);
    recordCount_ = static_cast<int>(last - first);
    fieldNames_.assign(names_.begin() + tables_[table].firstName, names_.begin() + TableNamesEnd(table));
    rows_.resize(last - first);
    std::iota(rows_.begin(), rows_.end(), first);
    return true;
}

// Frees rather than only empties the selection's vectors.
void FlatTextParser::ReleaseTable() {
    selected_ = -1;
    recordCount_ = 0;
    std::vector<Slice>().swap(fieldNames_);
    std::vector<std::uint32_t>().swap(rows_);
}

// First field of the selected table whose name matches ignoring case, or -1.
int FlatTextParser::FieldIndex(std::string_view name) const {
    const std::string wanted = Utf8ToCp1250(name);
    for (std::size_t k = 0; k < fieldNames_.size(); ++k)
        if (CompareIgnoringCase(Bytes(fieldNames_[k]), wanted) == 0) return static_cast<int>(k);
    return -1;
}

// Names of the selected table, converted to UTF-8.
std::vector<std::string> FlatTextParser::FieldNames() const {
    std::vector<std::string> names;
    names.reserve(fieldNames_.size());
    for (const Slice& name : fieldNames_)
        names.push_back(Cp1250ToUtf8(Bytes(name)));
    return names;
}

// Returns an empty view for any out-of-range row or field.
std::string_view FlatTextParser::ValueBytes(int field, int row) const {
    if (row < 0 || row >= recordCount_ || field < 0 || field >= FieldCount()) return {};
    const std::uint32_t record = rows_[static_cast<std::size_t>(row)];
    // The row goes through rows_ to a record, and the field is an offset from that record's first
    // value.
    const std::uint32_t at = recordValues_[record] + static_cast<std::uint32_t>(field);
    // A record with fewer values gives empty: values at 40 and the next record at 43 give 42 for
    // field 2 and empty for field 3.
    if (at >= RecordValuesEnd(record)) return {};
    return Bytes(values_[at]);
}

// Bytes of one value, converted to UTF-8.
std::string FlatTextParser::GetValueAt(int field, int row) const {
    return Cp1250ToUtf8(ValueBytes(field, row));
}

// An unknown name gives field -1 and so an empty value.
std::string FlatTextParser::GetValue(std::string_view fieldName, int row) const {
    return GetValueAt(FieldIndex(fieldName), row);
}

// Only rows_ is rearranged; tables, records and values stay where they are.
void FlatTextParser::SortBy(std::string_view fieldName, bool numeric) {
    if (recordCount_ < 2) return;
    int field = FieldIndex(fieldName);
    // An unknown field sorts by the first field.
    if (field < 0) field = 0;
    const std::size_t n = rows_.size();
    // Each value is parsed once into a key before sorting; non-numbers sort as -1.
    if (numeric) {
        const char separator = DecimalSeparator();
        std::vector<double> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = NumberOrMinusOne(ValueBytes(field, static_cast<int>(r)), separator);
        // keys[r] was read through rows_[r], so both start paired.
        PartitionSorter(keys, rows_, std::less<double>()).Run();
        return;
    }
    // The sorted field's bytes are copied together so that comparisons stay in the cache.
    std::vector<TextKey> keys(n);
    // First pass measures the values, cut at any zero byte, so the arena is reserved once.
    std::size_t total = 0;
    for (std::size_t r = 0; r < n; ++r) {
        std::string_view value = ValueBytes(field, static_cast<int>(r));
        value = value.substr(0, value.find('\0'));
        keys[r].length = static_cast<std::uint32_t>(value.size());
        total += value.size();
    }
    std::string arena;
    arena.reserve(total);
    // Second pass copies each value and builds its prefix, reading the same bytes the first pass
    // measured.
    for (std::size_t r = 0; r < n; ++r) {
        const std::string_view value = ValueBytes(field, static_cast<int>(r)).substr(0, keys[r].length);
        keys[r].offset = static_cast<std::uint32_t>(arena.size());
        arena.append(value);
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < 8; ++k)
            prefix = (prefix << 8) | (k < value.size() ? static_cast<std::uint8_t>(value[k]) : 0u);
        keys[r].prefix = prefix;
    }
    // arena is complete here, so the pointer the comparator holds stays valid throughout the sort.
    PartitionSorter(keys, rows_, TextLess{arena.data()}).Run();
}

// The text taken after the DATE tag, converted to UTF-8.
std::string FlatTextParser::Date() const {
    return Cp1250ToUtf8(date_);
}

// Empty for an out-of-range index or a table without a quoted name.
std::optional<std::string> FlatTextParser::TableName(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size() || !tables_[index].named)
        return std::nullopt;
    return Cp1250ToUtf8(Bytes(tables_[index].name));
}

// Zero for an out-of-range index.
int FlatTextParser::TableRecordCount(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size()) return 0;
    return static_cast<int>(TableRecordsEnd(index) - tables_[index].firstRecord);
}

// Field names taken from the table's first record; empty for an out-of-range index.
std::vector<std::string> FlatTextParser::TableFieldNames(int index) const {
    std::vector<std::string> names;
    if (index < 0 || static_cast<std::size_t>(index) >= tables_.size()) return names;
    for (std::uint32_t k = tables_[index].firstName; k < TableNamesEnd(index); ++k)
        names.push_back(Cp1250ToUtf8(Bytes(names_[k])));
    return names;
}

// ---- FlatTextParserCustom1

int FlatTextParserCustom1::Search(int low, int high, std::string_view value) const {
    // An empty range, such as 0 to −1 with no records, gives -1.
    if (low > high) return -1;
    const std::string_view first = ValueBytes(searchField_, low), last = ValueBytes(searchField_, high);
    if (CompareIgnoringCase(first, value) == 0) return low;
    if (CompareIgnoringCase(last, value) == 0) return high;
    if (CompareIgnoringCase(last, value) < 0 || CompareIgnoringCase(first, value) > 0) return -1;
    // Splits into ceil(n / 2) and the rest: 0 to 4 gives 0 to 2, then 3 to 4.
    const int half = (high - low + 2) / 2;  // ceil(n / 2) rows
    // The left part is tried first; the range test above lets a part whose ends fence the value
    // out be skipped, which expects rows ordered by the search field.
    const int found = Search(low, low + half - 1, value);
    return found >= 0 ? found : Search(low + half, high, value);
}

// Returns the first row of the run of equal values that the search lands in, or -1; lastFound_
// keeps the answer.
int FlatTextParserCustom1::FindFirstRow(std::optional<std::string_view> fieldName,
                                        std::optional<std::string_view> value, bool sortFirst) {
    lastFound_ = -1;
    if (!fieldName || !value) return -1;
    // An unknown field name searches the first field.
    searchField_ = std::max(FieldIndex(*fieldName), 0);
    // Sorts the selected table by the field as text first.
    if (sortFirst) SortBy(*fieldName, false);
    const std::string wanted = Utf8ToCp1250(*value);
    int row = Search(0, RecordCount() - 1, wanted);
    // Steps back over equal neighbours to the run's first row.
    while (row > 0 && CompareIgnoringCase(ValueBytes(searchField_, row - 1), wanted) == 0)
        --row;
    lastFound_ = row;
    return row;
}

// Looks only at the rows after currentRow; the last row, or no value, gives -1.
int FlatTextParserCustom1::FindNextRow(int currentRow, std::optional<std::string_view> value) {
    if (!SearchFieldValid() || !value || currentRow >= RecordCount() - 1) return -1;
    const std::string wanted = Utf8ToCp1250(*value);
    // Negative rows are raised to start at 0.
    lastFound_ = Search(std::max(currentRow + 1, 0), RecordCount() - 1, wanted);
    return lastFound_;
}

}  // namespace ardelio
