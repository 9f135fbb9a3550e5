#pragma once
// The element databases (furniture catalogues) the program knows, one of them active. The active
// entry's engine is the current elements engine that the elements catalogue reads.

#include <memory>
#include <string>
#include <vector>

#include "catalogue/FlatTextParser.h"

namespace ardelio {

class TListaBaz;

class TParametryBaz {
public:
    explicit TParametryBaz(TListaBaz* owner = nullptr);
    virtual ~TParametryBaz();
    TParametryBaz(const TParametryBaz&) = delete;
    TParametryBaz& operator=(const TParametryBaz&) = delete;

    // Makes this the active entry of its list, gives it an engine when it has none yet, and makes
    // that engine the current elements engine.
    void Activate();
    bool IsActive() const { return active_; }
    // True when the entry has an engine and the engine is loaded.
    bool IsLoaded() const { return engine_ && engine_->IsLoaded(); }
    FlatTextParser* Engine() const { return engine_.get(); }
    TListaBaz* Owner() const { return owner_; }

    // Use the local database file when it exists, without asking the server.
    bool localOnly = false;
    std::string displayName;
    std::string port;
    std::string server;
    // Folder of the database on the server, with leading and trailing "/".
    std::string path;
    // Also the name of the local data folder; when empty the catalogue invents one.
    std::string databaseName;
    // A data folder to use instead of the derived one; "" to derive it.
    std::string localDataFolder;
    // The database file, both on the server and locally.
    std::string fileName;

private:
    friend class TListaBaz;
    TListaBaz* owner_;
    std::unique_ptr<FlatTextParser> engine_;
    bool active_ = false;
};

class TListaBaz {
public:
    TListaBaz() = default;
    virtual ~TListaBaz();
    TListaBaz(const TListaBaz&) = delete;
    TListaBaz& operator=(const TListaBaz&) = delete;

    // Appends a new entry owned by the list; the first entry is activated at once.
    TParametryBaz* AddEntry();
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry at index, nullptr when the index is negative or not below the count.
    TParametryBaz* EntryAt(int index) const;
    // The first active entry, nullptr when none is.
    TParametryBaz* ActiveEntry() const;
    // Destroys every entry and its engine.
    void Clear();

private:
    friend class TParametryBaz;
    std::vector<std::unique_ptr<TParametryBaz>> entries_;
};

// The engine of the active entry, nullptr before any activation and after that entry is destroyed.
FlatTextParser* CurrentElementsEngine();

}  // namespace ardelio
