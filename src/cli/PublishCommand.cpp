// ardelio-cli publish: writes a data root's catalogues in the layout a catalogue server offers,
// so that any static HTTP server serving the output folder at its root is one. Every file goes
// under the name the network module asks for as the server finds it on its disk: lower-cased,
// element names in Windows-1250, tile names in ISO 8859-2.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/GzipReader.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/TilesDBLoader.h"
#include "cli/CliCommands.h"
#include "net/NetModule.h"
#include "platform/Paths.h"

namespace ardelio::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "Usage: ardelio-cli publish DATA_DIR OUT_DIR\n";

bool ReadBytes(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// gzip with the default level; false when zlib refuses.
bool Gzip(std::string_view plain, std::string& packed) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    packed.resize(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

// True when inner is outer or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

// The output folder. Names come from catalogues: each is checked, folders are made one by one
// and never entered through a link, and every file arrives under a fresh name and is renamed
// into place, so nothing is written anywhere but below the root.
class OutputTree {
public:
    explicit OutputTree(fs::path root) : root_(std::move(root)) {}

    // relative: '/'-separated bytes.
    bool Write(std::string_view relative, std::string_view bytes) {
        std::vector<std::string> parts;
        for (std::size_t start = 0; start <= relative.size();) {
            const std::size_t slash = std::min(relative.find('/', start), relative.size());
            parts.emplace_back(relative.substr(start, slash - start));
            start = slash + 1;
        }
        for (const auto& part : parts)
            if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos)
                return Fail(relative, "not a name below the output folder");
        std::string folder = root_.string();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            folder += "/" + parts[i];
            struct stat info {};
            if (::lstat(folder.c_str(), &info) != 0) {
                if (::mkdir(folder.c_str(), 0755) != 0) return Fail(relative, "cannot make its folder");
            } else if (!S_ISDIR(info.st_mode)) {
                return Fail(relative, "a link or a file stands where its folder should be");
            }
        }
        std::string temporary = folder + "/.publishing-XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return Fail(relative, "cannot write in its folder");
        bool ok = ::fchmod(fd, 0644) == 0;
        for (std::size_t done = 0; ok && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        ok = ::close(fd) == 0 && ok;
        // A link at the final name is replaced, not followed.
        ok = ok && ::rename(temporary.c_str(), (folder + "/" + parts.back()).c_str()) == 0;
        if (!ok) {
            ::unlink(temporary.c_str());
            return Fail(relative, "cannot be written");
        }
        return true;
    }

    bool failed = false;

private:
    bool Fail(std::string_view relative, std::string_view why) {
        std::cerr << "ardelio-cli publish: " << Cp1250ToUtf8(relative) << ": " << why << '\n';
        failed = true;
        return false;
    }

    fs::path root_;
};

// One catalogue's files: each local file is published once under each server name.
class Publisher {
public:
    Publisher(OutputTree& out, std::string serverFolder)
        : out_(out), serverFolder_(std::move(serverFolder)) {}

    // serverName: as the server's disk has it, below the catalogue's folder.
    bool Publish(const std::string& localFile, const std::string& serverName) {
        if (!written_.insert(serverName).second) return false;
        std::string bytes;
        if (!ReadBytes(localFile, bytes)) {
            std::cerr << "ardelio-cli publish: cannot read " << localFile << '\n';
            out_.failed = true;
            return false;
        }
        return out_.Write(serverFolder_ + serverName, bytes);
    }
    // The database goes last: a server never offers it before the files it names.
    bool PublishDatabase(const std::string& localFile, const std::string& serverName) {
        std::string bytes, packed;
        if (!ReadBytes(localFile, bytes)) {
            std::cerr << "ardelio-cli publish: cannot read " << localFile << '\n';
            out_.failed = true;
            return false;
        }
        const bool isGzip = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
                            static_cast<unsigned char>(bytes[1]) == 0x8B;
        // An installed gzip database goes as it is, so that its checksum stays the same.
        if (!isGzip && !Gzip(bytes, packed)) {
            std::cerr << "ardelio-cli publish: cannot compress " << localFile << '\n';
            out_.failed = true;
            return false;
        }
        return out_.Write(serverFolder_ + serverName, isGzip ? bytes : packed);
    }

private:
    OutputTree& out_;
    std::string serverFolder_;  // '/'-separated, ends with '/', no leading '/'
    std::set<std::string> written_;
};

std::string WithoutLeadingSlash(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return std::string(path);
}

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void ReportMissing(const fs::path& folder, std::string_view name, int& missing) {
    std::cerr << "missing: " << (folder / std::string(name)).string() << '\n';
    ++missing;
}

// The elements catalogue of the default database entry. Returns false when it is there but
// does not load; found tells whether it is there.
bool PublishElements(const fs::path& dataRoot, OutputTree& out, bool& found) {
    TListaBaz databases;
    const TParametryBaz& entry = *AddDefaultDatabaseEntry(databases);
    const fs::path folder = dataRoot / entry.databaseName;
    const std::string database = (folder / entry.fileName).string();
    found = FileExists(database);
    if (!found) {
        std::cout << "elements: none\n";
        return true;
    }
    FlatTextParser engine;
    if (!engine.Load(database)) {
        std::cerr << "ardelio-cli publish: " << database << " does not load\n";
        return false;
    }
    Publisher publisher(out, WithoutLeadingSlash(Utf8ToCp1250(entry.path)));
    const std::string local = folder.string();
    struct Kind {
        TElement::FileKind kind;
        int count = 0;
    };
    Kind kinds[] = {{TElement::FileKind::Preview},
                    {TElement::FileKind::PlanPicture},
                    {TElement::FileKind::Model},
                    {TElement::FileKind::LargePreview}};
    int textures = 0, texturePreviews = 0, missing = 0;

    if (engine.SelectTable("ELEMENTY")) {
        const int idField = engine.FieldIndex("ID"), pathField = engine.FieldIndex("PATH");
        for (int row = 0; row < engine.RecordCount(); ++row) {
            const std::string path = pathField < 0 ? "" : engine.GetValueAt(pathField, row);
            const int id = idField < 0 ? -1 : StrToIntDef(engine.ValueBytes(idField, row), -1);
            for (Kind& k : kinds) {
                const auto names = TElement::NamesOf(k.kind, path, id);
                if (!names) continue;
                bool found = false;
                if (const auto file = FindFileIgnoringCase(local, names->local)) {
                    found = true;
                    k.count += publisher.Publish(*file, ServerNameOfDownload(names->remote));
                }
                if (!names->numbered.empty()) {
                    if (const auto file = FindFileIgnoringCase(local, names->numbered)) {
                        found = true;
                        k.count += publisher.Publish(*file, ServerNameOfDownload(names->numbered));
                    }
                }
                if (!found) ReportMissing(folder, names->local, missing);
            }
        }
    }
    engine.ReleaseTable();

    if (engine.SelectTable("TEKSTURY")) {
        const int pathField = engine.FieldIndex("PATH");
        for (int row = 0; pathField >= 0 && row < engine.RecordCount(); ++row) {
            std::string stem = engine.GetValueAt(pathField, row);
            if (stem.empty()) continue;
            std::replace(stem.begin(), stem.end(), '\\', '/');
            const std::string picture = stem + ".jpg";
            // The texture manager asks for the picture by its file name alone.
            const std::string base = UpperCasePolish(FileNameOf(picture));
            for (const auto& [sub, remote, count] :
                 {std::tuple{"kolory/", "KOLORY/", &textures},
                  std::tuple{"kolory/preview/", "KOLORY/PREVIEW/", &texturePreviews}}) {
                if (const auto file = FindFileIgnoringCase(local, sub + picture))
                    *count += publisher.Publish(*file, ServerNameOfDownload(remote + base));
                else if (SafeJoin(local, sub + picture))
                    ReportMissing(folder, sub + picture, missing);
            }
        }
    }
    engine.ReleaseTable();

    if (!publisher.PublishDatabase(database, ServerNameOfDownload(entry.fileName))) return true;
    std::cout << "elements: database=1 previews=" << kinds[0].count << " plans=" << kinds[1].count
              << " models=" << kinds[2].count << " large-previews=" << kinds[3].count
              << " textures=" << textures << " texture-previews=" << texturePreviews << " missing=" << missing
              << '\n';
    return true;
}

// The tile catalogue: the first database of TILES and the pictures of its tiles, stored as they are.
bool PublishTiles(const fs::path& dataRoot, OutputTree& out, bool& found) {
    const fs::path folder = dataRoot / "TILES";
    const std::string database = FirstTilesDatabaseFile(folder.string() + "/");
    found = !database.empty();
    if (!found) {
        std::cout << "tiles: none\n";
        return true;
    }
    FlatTextParser engine;
    if (!engine.Load(database)) {
        std::cerr << "ardelio-cli publish: " << database << " does not load\n";
        return false;
    }
    Publisher publisher(out, "");
    const std::string pictures = (folder / "TILESPICT").string();
    int count = 0, missing = 0;
    if (engine.SelectTable("tiles")) {
        const int pictureField = engine.FieldIndex("PICTURE");
        for (int row = 0; pictureField >= 0 && row < engine.RecordCount(); ++row) {
            const std::string picture = engine.GetValueAt(pictureField, row);
            if (picture.empty()) continue;
            if (const auto file = FindFileIgnoringCase(pictures, picture))
                count += publisher.Publish(*file, WithoutLeadingSlash(ServerPathOfDownloadFrom(
                                                      kTilesServerPictures + FileNameOf(picture))));
            else
                ReportMissing(fs::path(pictures), picture, missing);
        }
    }
    engine.ReleaseTable();
    if (!publisher.PublishDatabase(database, WithoutLeadingSlash(ServerPathOfDownloadFrom(
                                                 std::string(kTilesServerFolder) + kTilesDatabaseName))))
        return true;
    std::cout << "tiles: database=1 pictures=" << count << " missing=" << missing << '\n';
    return true;
}

}  // namespace

int RunPublish(const Args& args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty())
        return UsageError("publish", "wants DATA_DIR and OUT_DIR", kUsage);
    std::error_code error;
    if (!fs::is_directory(args[0], error)) return UsageError("publish", args[0] + " is not a folder", kUsage);
    const fs::path data = fs::canonical(args[0], error);
    fs::path out = fs::weakly_canonical(fs::absolute(args[1], error), error);
    if (data.empty() || out.empty()) return UsageError("publish", "cannot resolve the folders", kUsage);
    if (IsWithin(out, data)) return UsageError("publish", "OUT_DIR lies inside DATA_DIR", kUsage);
    if (IsWithin(data, out)) return UsageError("publish", "DATA_DIR lies inside OUT_DIR", kUsage);
    fs::create_directories(out, error);
    // Made now, the folder may have come out elsewhere through a link: looked at again.
    out = fs::canonical(out, error);
    if (error || !fs::is_directory(out, error)) {
        std::cerr << "ardelio-cli publish: cannot make " << args[1] << '\n';
        return 1;
    }
    if (IsWithin(out, data) || IsWithin(data, out))
        return UsageError("publish", "OUT_DIR and DATA_DIR overlap", kUsage);

    OutputTree tree(out);
    bool elements = false, tiles = false;
    bool ok = PublishElements(data, tree, elements);
    ok = PublishTiles(data, tree, tiles) && ok;
    if (!elements && !tiles) {
        std::cerr << "ardelio-cli publish: " << args[0] << " holds no catalogue\n";
        return 1;
    }
    return ok && !tree.failed ? 0 : 1;
}

}  // namespace ardelio::cli
