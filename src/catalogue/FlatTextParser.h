#pragma once
// The read-only engine of the catalogue databases: a tag-marked flat text of named tables made of
// records of named fields, normally gzip-compressed on disk.
//
// The engine works on the file's Windows-1250 bytes; every string it hands out is UTF-8, and every
// name or value it is given is UTF-8. The whole text stays in one buffer; tables, records, field
// names and values are offsets into it, so a large database costs little more than its text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

class FlatTextParser {
public:
    FlatTextParser();
    virtual ~FlatTextParser();
    FlatTextParser(const FlatTextParser&) = delete;
    FlatTextParser& operator=(const FlatTextParser&) = delete;

    // Replaces the whole content by the database file at path; true when it was accepted
    // (a gzip stream or plain text, either containing "DATABASE").
    bool Load(const std::string& path);
    // The same for a file's bytes held in memory.
    bool LoadFromMemory(std::string_view fileBytes);
    bool IsLoaded() const { return loaded_; }
    // Drops the content, all tables and the selection.
    void Clear();

    // Selects the first table whose name equals name ignoring letter case; false when there is
    // none. The previous selection is released in either case.
    bool SelectTable(std::string_view name);
    // Selects the table at index in file order (also an unnamed one); false when out of range.
    bool SelectTableAt(int index);
    void ReleaseTable();
    // Index of the selected table in file order, -1 when none.
    int SelectedTable() const { return selected_; }

    int RecordCount() const { return recordCount_; }
    // Position of the field among the selected table's field names ignoring letter case; -1 when absent.
    int FieldIndex(std::string_view name) const;
    // The selected table's field names (those of its first record), in column order.
    std::vector<std::string> FieldNames() const;
    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    // The value of the field in the row (current row order); "" when the field is absent, the
    // row out of range or the record shorter.
    std::string GetValue(std::string_view fieldName, int row) const;
    std::string GetValueAt(int field, int row) const;
    // The same value as the file's bytes, without conversion; valid until the next load or clear.
    std::string_view ValueBytes(int field, int row) const;
    // Sorts the selected table's rows by the field (field 0 when unknown), ascending; as text by
    // bytes, or as numbers (a text that is no number counts as -1).
    void SortBy(std::string_view fieldName, bool numeric);

    // The text of the last date element, "" when none.
    std::string Date() const;
    // All tables in file order, selected or not.
    int TableCount() const { return static_cast<int>(tables_.size()); }
    // The table's name as written; nullopt for a table without one or an index out of range.
    std::optional<std::string> TableName(int index) const;
    int TableRecordCount(int index) const;
    std::vector<std::string> TableFieldNames(int index) const;
    // Size of the content held in memory (decompressed bytes).
    std::size_t TextSize() const { return text_.size(); }

protected:
    // Compares the raw value bytes of the selected table ignoring letter case (Windows-1250
    // letters included): negative, zero or positive.
    static int CompareIgnoringCase(std::string_view a, std::string_view b);

private:
    // A run of bytes inside text_.
    struct Slice {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Table {
        Slice name;
        bool named = false;
        std::uint32_t firstRecord = 0;  // into recordValues_
        std::uint32_t firstName = 0;    // into names_; only the first record's names are kept
    };

    bool LoadPlain(std::vector<std::uint8_t> bytes);
    bool LoadDecompressed(std::vector<std::uint8_t> bytes);
    void Parse();
    void OnText(std::size_t begin, std::size_t end, bool simple);
    void OnTag(std::size_t begin, std::size_t end);
    void AppendSplit(std::vector<Slice>& target, std::size_t begin, std::size_t end) const;
    std::uint32_t TableRecordsEnd(std::size_t table) const;
    std::uint32_t TableNamesEnd(std::size_t table) const;
    std::uint32_t RecordValuesEnd(std::size_t record) const;
    std::string_view Bytes(Slice slice) const {
        return {reinterpret_cast<const char*>(text_.data()) + slice.offset, slice.length};
    }
    bool SelectIndex(std::size_t table);

    std::vector<std::uint8_t> text_;
    std::vector<Table> tables_;
    std::vector<std::uint32_t> recordValues_;  // first value of each record, into values_
    std::vector<Slice> values_;
    std::vector<Slice> names_;
    std::string date_;
    bool loaded_ = false;
    bool datePending_ = false;
    bool valuePending_ = false;

    int selected_ = -1;
    std::vector<Slice> fieldNames_;
    std::vector<std::uint32_t> rows_;  // record indices in the current row order
    int recordCount_ = 0;
};

// Adds the value search that the tile catalogue uses on rows sorted by the searched field.
class FlatTextParserCustom1 : public FlatTextParser {
public:
    // The first row (current order) whose value of the field equals value ignoring letter case;
    // -1 when none matches or the field name or the value is absent. With sortFirst, the rows are
    // sorted by that field as text first.
    int FindFirstRow(std::optional<std::string_view> fieldName, std::optional<std::string_view> value,
                     bool sortFirst);
    // The next matching row after currentRow, -1 when there is none.
    int FindNextRow(int currentRow, std::optional<std::string_view> value);

    int LastFound() const { return lastFound_; }
    int SearchField() const { return searchField_; }

private:
    int Search(int low, int high, std::string_view value) const;
    bool SearchFieldValid() const { return searchField_ >= 0 && searchField_ < FieldCount(); }

    int lastFound_ = -1;
    int searchField_ = 0;
};

}  // namespace ardelio
