// The network module against a real HTTP server and a real proxy on 127.0.0.1.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "GlobalClasses/GlobalParameters.h"
#include "GlobalClasses/TextTable.h"
#include "TestServers.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"

namespace ardelio {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::WriteFile;

// Written into local files before a transfer; a failing case compares against it to show the old
// copy was left untouched.
const std::string kOld = "the old local copy\n";

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // A window size of 15 + 16 makes zlib write a gzip header and trailer around the raw stream,
    // the format the model decompression expects.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus slack gives room for the whole output, so the single Z_FINISH call can
    // finish the stream.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Bytes that look like an uncompressed model (fourth byte in 200..204).
std::string ModelBytes() {
    // The result is 5004 bytes: the three letters, the marker byte 201, then filler i * 7 % 251 (i
    // = 36 gives 252 % 251 = 1).
    std::string model = "DWX";
    model += static_cast<char>(201);
    for (int i = 0; i < 5000; ++i)
        model += static_cast<char>(i * 7 % 251);
    return model;
}

// Repeats the lower-case alphabet, so Body(28) ends in "ab"; the sizes chosen set how many pieces
// the trickle and drip paths send.
std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + i % 26);
    return body;
}

class NetModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings written by the tests go into the temporary config folder, not the user's.
        SetConfigDir(temp / "config");
        std::filesystem::create_directories(temp / "local");
        ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
        // InstallUiHooks takes ownership and returns the hooks it replaces; the raw pointer lets
        // the test read what was shown and set scripted answers, and TearDown puts the previous
        // hooks back.
        auto hooks = std::make_unique<ScriptedUiHooks>();
        ui = hooks.get();
        previousHooks = InstallUiHooks(std::move(hooks));
        // Clears the process-wide parameters so host, path and the declined and local-only flags
        // from one test do not reach the next.
        GlobalParameters() = {};
        ASSERT_TRUE(server.Start())
            << "the test HTTP server (python3 tests/net/http_server.py) did not start";
        module = std::make_unique<TNetModule>();
        // Short timeouts so that the stalling and silent server cases fail within seconds instead
        // of holding up the suite.
        module->SetTimeouts(5, 2);
    }
    void TearDown() override {
        // The module is destroyed first, while the hooks it may still call are installed.
        module.reset();
        InstallUiHooks(std::move(previousHooks));
        SetConfigDir("");
        GlobalParameters() = {};
    }

    // A file on the server (name relative to its root) and a local path for it.
    void Serve(const std::string& name, const std::string& bytes) {
        WriteFile(temp / ("root/" + name), bytes);
    }
    std::string Local(const std::string& name) const { return temp / ("local/" + name); }
    // The request paths the server has received, in the order they arrived.
    std::vector<std::string> SeenPaths() const {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests())
            paths.push_back(r.path);
        return paths;
    }
    // Download (unlike DownloadFrom) takes host, base path and port from this provider; the lambda
    // copies path, host and localOnly, and reads server.Port() each time it is called.
    void UseActiveEntry(std::string path, bool localOnly = false, std::string host = "127.0.0.1") {
        module->SetActiveEntryProvider([=, this] {
            return std::optional<ActiveDatabaseSource>(
                ActiveDatabaseSource{host, path, std::to_string(server.Port()), localOnly});
        });
    }

    testing::TempDir temp;
    testing::TestHttpServer server{temp / "root"};
    ScriptedUiHooks* ui = nullptr;
    std::unique_ptr<UiHooks> previousHooks;
    std::unique_ptr<TNetModule> module;
};

TEST_F(NetModuleTest, DownloadFromStoresBodyAndHeaderAndLeavesNoBackup) {
    Serve("tiles/tiles.db", "tile database");
    const auto local = Local("tiles.db");
    WriteFile(local, kOld);
    // DownloadFrom takes the server as host:port and a path on it.
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/tiles/tiles.db", local));
    EXPECT_EQ(ReadFile(local), "tile database");
    // Success removes the backup; the response headers are kept beside the file under the
    // "_HEADER" suffix.
    EXPECT_FALSE(FileExists(local + "_"));
    EXPECT_NE(ReadFile(local + "_HEADER").find("200 OK"), std::string::npos);
    // A plain successful transfer shows no message.
    EXPECT_TRUE(ui->shown.empty());
}

TEST_F(NetModuleTest, ReplacesReadOnlyLocalFile) {
    Serve("a.txt", "new");
    const auto local = Local("a.txt");
    WriteFile(local, kOld);
    ::chmod(local.c_str(), 0444);
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/a.txt", local));
    EXPECT_EQ(ReadFile(local), "new");
    EXPECT_FALSE(FileExists(local + "_"));
}

TEST_F(NetModuleTest, DownloadRequestsMixedCaseNameInLowerCase) {
    Serve("db/models/chair_\xb9.dwx", ModelBytes());
    UseActiveEntry("/db/");
    // The local name is free; only the requested name decides what is asked for on the server.
    const auto local = Local("CHAIR_Ą.DWX");
    // Download joins the entry's path "/db/" with the requested name in lower case,
    // percent-encoding the byte that is not ASCII.
    ASSERT_TRUE(module->Download("Models/CHAIR_Ą.DWX", local));
    // Windows-1250 bytes on the wire, as the catalogue servers always saw them.
    EXPECT_EQ(SeenPaths(), std::vector<std::string>{"/db/models/chair_%B9.dwx"});
    EXPECT_EQ(ReadFile(local), ModelBytes());
    // A successful Download records the active entry's host and path in the process-wide
    // parameters.
    EXPECT_EQ(GlobalParameters().host, "127.0.0.1");
    EXPECT_EQ(GlobalParameters().path, "/db/");
}

TEST_F(NetModuleTest, DownloadFromLowerCasesAndEncodesPolishLettersAndSpaces) {
    // ISO 8859-2 names on the server: ł = B3, ó = F3, ź = BC.
    Serve(
        "tilespict/p\xb3ytka \xb3\xf3"
        "d\xbc.jpg",
        "picture");
    const auto local = Local("p.jpg");
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/TilesPict/Płytka Łódź.JPG", local));
    // The space becomes %20 and each non-ASCII letter one %XX byte with upper-case hex.
    EXPECT_EQ(SeenPaths(), std::vector<std::string>{"/tilespict/p%B3ytka%20%B3%F3d%BC.jpg"});
    EXPECT_EQ(ReadFile(local), "picture");
}

TEST_F(NetModuleTest, EveryFailureLeavesTheOldFileAndNoBackup) {
    // Large enough that the truncating, stalling and resetting paths break the transfer part-way
    // through the body.
    Serve("f.bin", Body(200000));
    // A free port with nothing listening on it, so the connection is refused.
    const int closedPort = testing::FreePort();
    struct Case {
        std::string name, server, path;
    };
    const std::vector<Case> cases = {
        {"404", server.Host(), "/404/f.bin"},
        {"missing", server.Host(), "/nothing.bin"},
        {"500", server.Host(), "/500/f.bin"},
        {"truncated body", server.Host(), "/truncate/f.bin"},
        {"stall", server.Host(), "/stall/f.bin"},
        {"connection reset", server.Host(), "/reset/f.bin"},
        {"refused", "127.0.0.1:" + std::to_string(closedPort), "/f.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each failure runs twice: over an existing file, which must keep its contents, and where
        // none existed, where no partial file may appear.
        for (const bool hadFile : {true, false}) {
            const auto local = Local(hadFile ? "kept.bin" : "fresh.bin");
            if (hadFile) WriteFile(local, kOld);
            EXPECT_FALSE(module->DownloadFrom(c.server, c.path, local));
            EXPECT_EQ(FileExists(local), hadFile);
            if (hadFile) {
                EXPECT_EQ(ReadFile(local), kOld);
            }
            EXPECT_FALSE(FileExists(local + "_"));
        }
    }
}

// A certificate for the name, made by openssl; its own authority (self-signed).
bool MakeCertificate(const std::string& folder, const std::string& stem, const std::string& name) {
    // Writes stem.key and stem.pem into the folder; the name carries its own "IP:" or "DNS:"
    // prefix for the subject alternative name, and -nodes leaves the key unencrypted.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                                " -addext subjectAltName=" + name + " -keyout " + folder + "/" + stem +
                                ".key -out " + folder + "/" + stem + ".pem >/dev/null 2>&1";
    // Any non-zero exit, such as the tool being absent, returns false and the test is skipped.
    return std::system(command.c_str()) == 0;
}

// Catalogues over https: the server's certificate is checked against the system's store and the
// shop's own authority from the settings; an untrusted one, or one for another name, refuses the
// transfer with a clear message and keeps the file on disk.
TEST_F(NetModuleTest, HttpsServersAreReachedWithTheirCertificateChecked) {
    const std::string certs = temp / "certs";
    std::filesystem::create_directories(certs);
    if (!MakeCertificate(certs, "shop", "IP:127.0.0.1") ||
        !MakeCertificate(certs, "other", "DNS:example.org"))
        GTEST_SKIP() << "openssl could not make a certificate (scripts/setup installs it)";
    Serve("tiles/tiles.db", "tile database over TLS");
    // Each case names the certificate the server presents, the ca-file setting, and whether the
    // transfer must succeed.
    const struct {
        const char* what;
        std::string certificate;
        std::string caFile;
        bool fetched;
    } cases[] = {
        {"trusted through the shop's authority", "shop", certs + "/shop.pem", true},
        {"trusted by nobody", "shop", "", false},
        {"for another name", "other", certs + "/other.pem", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh TLS server per case, so each one presents its own certificate.
        testing::TestHttpServer tls{temp / "root"};
        tls.UseTls(certs + "/" + c.certificate + ".pem", certs + "/" + c.certificate + ".key");
        ASSERT_TRUE(tls.Start());
        ASSERT_EQ(tls.Host().rfind("https://127.0.0.1:", 0), 0u);
        // Stored before this case's module is created and used.
        ASSERT_TRUE(WriteSetting(kNetworkSection, "ca-file", c.caFile));
        TNetModule https;
        https.SetTimeouts(5, 2);
        const auto local = Local("tiles.db");
        WriteFile(local, kOld);
        EXPECT_EQ(https.DownloadFrom(tls.Host(), "/tiles/tiles.db", local), c.fetched);
        EXPECT_EQ(ReadFile(local), c.fetched ? "tile database over TLS" : kOld);
        // Never the proxy question: a certificate is no connection fault.
        EXPECT_FALSE(https.ProxyDialogOffered());
    }
    // Plain host:port keeps meaning http.
    EXPECT_EQ(SplitServerScheme("127.0.0.1:8080").scheme, "http");
    EXPECT_EQ(SplitServerScheme("HTTPS://katalog.example:8443").hostPort, "katalog.example:8443");
    EXPECT_TRUE(IsValidServer("https://katalog.example:8443"));
    EXPECT_FALSE(IsValidServer("https://katalog.example/evil"));
    EXPECT_FALSE(IsValidServer("ftp://katalog.example"));
}

TEST_F(NetModuleTest, ProxyRefusingLeavesTheOldFile) {
    Serve("f.bin", "new");
    // A proxy on a port nobody listens on refuses every connection, so the request never reaches
    // the server.
    module->SetProxy("127.0.0.1", testing::FreePort());
    const auto local = Local("f.bin");
    WriteFile(local, kOld);
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/f.bin", local));
    EXPECT_EQ(ReadFile(local), kOld);
    EXPECT_FALSE(FileExists(local + "_"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetModuleTest, SlowTrickleSucceedsAndReportsProgress) {
    const std::string body = Body(4000);
    Serve("slow.bin", body);
    // With status controls attached, the module writes its label and meter text through the hooks.
    module->AttachStatusControls();
    RecordedProgress progress;
    module->SetProgress(&progress);
    // No server named: nothing in brackets.
    EXPECT_EQ(ui->statusText, Text(43) + ": Online");
    // Counted from here, since attaching the controls may already pump events.
    const int before = ui->pendingEventCalls;
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/trickle/slow.bin", Local("slow.bin")));
    EXPECT_EQ(ReadFile(Local("slow.bin")), body);
    // The trickle path sends the body in small pieces and the module pumps events once per piece,
    // so 4000 bytes give at least ten calls.
    EXPECT_GE(ui->pendingEventCalls - before, 10);  // one per piece
    // The meter shows "0/0" again once the transfer is over.
    EXPECT_EQ(ui->meterText, "0/0");
    // The maximum is the 4000-byte size the server announced; the position reaches it exactly.
    EXPECT_EQ(progress.maximum, 4000);
    EXPECT_EQ(progress.position, 4000);
    EXPECT_GE(progress.steps, 10);
    EXPECT_EQ(progress.ended, std::vector<std::string>{"ok"});  // hidden again
    // Detached because the recorder is a local that ends with this test.
    module->SetProgress(nullptr);
}

TEST_F(NetModuleTest, LocalOnlyEntryReturnsFalseWithoutTouchingTheFile) {
    Serve("db/x.jpg", "new");
    UseActiveEntry("/db/", true);
    const auto local = Local("x.jpg");
    WriteFile(local, kOld);
    // A local-only entry fails before any request: no backup, no header file, no request, and no
    // online watch started.
    EXPECT_FALSE(module->Download("x.jpg", local));
    EXPECT_EQ(ReadFile(local), kOld);
    EXPECT_FALSE(FileExists(local + "_"));
    EXPECT_FALSE(FileExists(local + "_HEADER"));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(module->OnlineWatchActive());
}

TEST_F(NetModuleTest, NoServerMeansImmediateFailure) {
    const auto local = Local("x.jpg");
    WriteFile(local, kOld);
    EXPECT_FALSE(module->Download("x.jpg", local));  // no active entry, no host
    EXPECT_FALSE(module->DownloadFrom("", "/x.jpg", local));
    // An entry with an empty host fails the same way.
    UseActiveEntry("/db/", false, "");
    EXPECT_FALSE(module->Download("x.jpg", local));
    // Rejected before any connection: a path, user info, port 0, a port above 65535, a space, and
    // an unclosed bracket.
    for (const char* bad : {"host/evil", "user@host", "host:0", "host:99999", "ho st", "[::1"})
        EXPECT_FALSE(module->DownloadFrom(bad, "/x.jpg", local)) << bad;
    EXPECT_EQ(ReadFile(local), kOld);
    EXPECT_FALSE(FileExists(local + "_HEADER"));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(ui->shown.empty());
}

TEST_F(NetModuleTest, AfterTheUserAnswersNoLaterDownloadsFailWithoutAsking) {
    // Offline, so the first transfer asks the user whether to connect; the scripted answer is No.
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    ui->answer = MessageResult::No;
    Serve("a.txt", "new");
    UseActiveEntry("/");
    const auto local = Local("a.txt");
    WriteFile(local, kOld);
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", local));
    ASSERT_EQ(ui->shown.size(), 1u);
    // One question: text Text(42), caption Text(12), a question icon and Yes/No buttons.
    EXPECT_EQ(ui->shown[0].text, Text(42));
    EXPECT_EQ(ui->shown[0].caption, Text(12));
    EXPECT_EQ(ui->shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(ui->shown[0].buttons, MessageButtons::YesNo);
    // The No is kept in the process-wide declined flag.
    EXPECT_TRUE(GlobalParameters().declined);

    // Even once the machine is online again, nothing is fetched in this run.
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
    // The declined flag holds for the rest of the run even though the setting is back to online:
    // both calls fail without asking again and without any request.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", local));
    EXPECT_FALSE(module->Download("a.txt", local));
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ReadFile(local), kOld);
    EXPECT_FALSE(FileExists(local + "_"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetModuleTest, OfflineAfterDiallingKeepsTheLocalFile) {
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    // The user agrees to connect, but the setting stays offline, so dialling does not bring the
    // machine online.
    ui->answer = MessageResult::Yes;
    Serve("db/a.txt", "new");
    UseActiveEntry("/db/");
    const auto local = Local("a.txt");
    WriteFile(local, kOld);
    EXPECT_FALSE(module->Download("a.txt", local));
    EXPECT_EQ(ui->shown.size(), 1u);
    // After that the module neither asks again nor dials; it marks the run local-only instead of
    // declined.
    EXPECT_FALSE(module->AskBeforeConnecting());
    EXPECT_TRUE(GlobalParameters().localOnly);
    EXPECT_FALSE(GlobalParameters().dialled);
    EXPECT_FALSE(GlobalParameters().declined);
    EXPECT_EQ(ReadFile(local), kOld);
    EXPECT_FALSE(FileExists(local + "_"));

    // The tile server path gives up for the run when dialling does not help.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/db/a.txt", local));
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_TRUE(GlobalParameters().declined);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetModuleTest, StatusLabelFollowsTheOnlineState) {
    module->AttachStatusControls();
    UseActiveEntry("/db/");
    Serve("db/a.txt", "x");
    ASSERT_TRUE(module->Download("a.txt", Local("a.txt")));
    // After a Download the label names the active entry's host in brackets.
    EXPECT_EQ(ui->statusText, Text(43) + ": Online (127.0.0.1)");
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    // CheckOnlineStatus reads the setting again and updates the label without any transfer.
    module->CheckOnlineStatus();
    EXPECT_EQ(ui->statusText, Text(43) + ": Offline");
    // Dialling fails while the setting says offline.
    EXPECT_FALSE(module->Dial());
}

TEST_F(NetModuleTest, CompressedModelIsStoredDecompressed) {
    const std::string model = ModelBytes();
    // A gzip of a model, the model itself, a gzip cut in half, and a gzip under a name that is not
    // a model.
    Serve("m/packed.dwx", Gzip(model));
    Serve("m/plain.dwx", model);
    std::string broken = Gzip(model);
    broken.resize(broken.size() / 2);
    Serve("m/broken.dwx", broken);
    Serve("m/other.bin", Gzip(model));
    // Decompressed on arrival although the local name ends in upper-case .DWX.
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/m/packed.dwx", Local("packed.DWX")));
    EXPECT_EQ(ReadFile(Local("packed.DWX")), model);
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/m/plain.dwx", Local("plain.dwx")));
    EXPECT_EQ(ReadFile(Local("plain.dwx")), model);
    // What does not decompress is left as downloaded, and only models are decompressed.
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/m/broken.dwx", Local("broken.dwx")));
    EXPECT_EQ(ReadFile(Local("broken.dwx")), broken);
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/m/other.bin", Local("other.bin")));
    // The same gzip under .bin is stored as downloaded.
    EXPECT_EQ(ReadFile(Local("other.bin")), Gzip(model));
}

TEST_F(NetModuleTest, DecompressModelFileCases) {
    const std::string model = ModelBytes();
    struct Case {
        std::string name, bytes;
        bool decompresses;
    };
    std::string wrongSize = Gzip(model);
    // A gzip trailer ends with the input size in four little-endian bytes; flipping bit 0 of the
    // lowest one turns 5004 (0x138C) into 5005, so the size check fails.
    wrongSize[wrongSize.size() - 4] ^= 1;
    const std::vector<Case> cases = {
        {"gzip", Gzip(model), true},
        {"plain model", model, false},
        {"short", "ab", false},
        {"not gzip", "abcdefgh", false},
        {"size trailer wrong", wrongSize, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Local("case.dwx"), c.bytes);
        // Static: reads the file at the path and returns an owning pointer to the decompressed
        // bytes, or nullptr.
        const auto stream = TNetModule::DecompressModelFile(Local("case.dwx"));
        EXPECT_EQ(stream != nullptr, c.decompresses);
        if (stream) {
            EXPECT_EQ(std::string(stream->Chars(), stream->Size()), model);
        }
    }
    // A file that does not exist also gives nullptr rather than an error.
    EXPECT_EQ(TNetModule::DecompressModelFile(Local("missing.dwx")), nullptr);
}

TEST_F(NetModuleTest, RequestThroughTheProxyReachesTheServerThroughIt) {
    testing::TestProxy proxy(temp / "proxy");
    if (!proxy.Start())
        GTEST_SKIP() << "tinyproxy is not installed or did not start (scripts/setup installs it)";
    // Stores the proxy in the settings; ReadProxySettings loads it into the module.
    ASSERT_TRUE(StoreProxySettings({"127.0.0.1", proxy.Port()}));
    module->ReadProxySettings();
    EXPECT_EQ(module->ProxyServer(), "127.0.0.1");
    EXPECT_EQ(module->ProxyPort(), proxy.Port());

    Serve("db/a.txt", "via proxy");
    UseActiveEntry("/db/");
    // Download with an upper-case name also goes through the proxy and asks for the same
    // lower-case path.
    ASSERT_TRUE(module->Download("A.TXT", Local("a.txt")));
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/db/a.txt", Local("b.txt")));
    EXPECT_EQ(ReadFile(Local("b.txt")), "via proxy");
    const auto requests = server.Requests();
    // Exactly two requests, and each carries the proxy's name in its Via header.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.path, "/db/a.txt");
        EXPECT_NE(r.via.find("ardelio-test"), std::string::npos) << r.via;
    }

    // A failing transfer through the proxy keeps the old file too.
    WriteFile(Local("c.txt"), kOld);
    // A truncated body and an HTTP error through the proxy both fail and leave the old file and no
    // backup.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/truncate/db/a.txt", Local("c.txt")));
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/404/a.txt", Local("c.txt")));
    EXPECT_EQ(ReadFile(Local("c.txt")), kOld);
    EXPECT_FALSE(FileExists(Local("c.txt_")));
}

TEST_F(NetModuleTest, ConnectionErrorOffersTheProxyDialogOncePerRun) {
    int offered = 0;
    // The dialog is a process-wide callback; keyExists is false and the server empty because no
    // proxy has been stored yet.
    SetProxyDialog([&](const ProxySettings& current, bool keyExists) {
        ++offered;
        EXPECT_FALSE(keyExists);
        EXPECT_EQ(current.server, "");
        return std::optional<ProxyDialogAnswer>(ProxyDialogAnswer{"proxy.example", "3128"});
    });
    const int closedPort = testing::FreePort();
    // An entry pointing at a closed port, so Download fails with a connection error.
    module->SetActiveEntryProvider([&] {
        return std::optional<ActiveDatabaseSource>(
            ActiveDatabaseSource{"127.0.0.1", "/", std::to_string(closedPort)});
    });
    WriteFile(Local("a.txt"), kOld);
    // The connection error offers the dialog once; its answer is stored in the settings, the port
    // string parsed to 3128, and applied to the module.
    EXPECT_FALSE(module->Download("a.txt", Local("a.txt")));
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(module->ProxyDialogOffered());
    EXPECT_EQ(LoadProxySettings().server, "proxy.example");
    EXPECT_EQ(LoadProxySettings().port, 3128);
    EXPECT_EQ(module->ProxyServer(), "proxy.example");
    EXPECT_EQ(module->ProxyPort(), 3128);
    // Even with the proxy cleared and the transfer failing again, the dialog is not offered a
    // second time by this module.
    module->SetProxy("", 0);
    EXPECT_FALSE(module->Download("a.txt", Local("a.txt")));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(ReadFile(Local("a.txt")), kOld);
    // An HTTP error is no connection error.
    ASSERT_TRUE(StoreProxySettings({"", 0}));
    // Cleared settings and a new module, whose dialog flag starts unset; a 404 is an HTTP error,
    // so no dialog is offered.
    module = std::make_unique<TNetModule>();
    UseActiveEntry("/404/");
    EXPECT_FALSE(module->Download("a.txt", Local("a.txt")));
    EXPECT_FALSE(module->ProxyDialogOffered());
    // Removes the process-wide callback so later tests run without a dialog.
    SetProxyDialog(nullptr);
}

TEST_F(NetModuleTest, EditProxySettingsStoresWhatTheDialogReturns) {
    // With no dialog installed nothing is edited and false is returned.
    EXPECT_FALSE(EditProxySettings(module.get()));  // no dialog installed
    struct Case {
        std::string port;
        int stored;
    };
    // Port text is stored as a number only when it is all digits: "8080" gives 8080; "", "80x" and
    // "abc" give 0.
    for (const auto& c : std::vector<Case>{{"8080", 8080}, {"", 0}, {"80x", 0}, {"abc", 0}}) {
        SetProxyDialog([&](const ProxySettings&, bool) {
            return std::optional<ProxyDialogAnswer>(ProxyDialogAnswer{"cache.local", c.port});
        });
        EXPECT_TRUE(module->EditProxySettings());
        EXPECT_EQ(LoadProxySettings().port, c.stored) << c.port;
        EXPECT_EQ(module->ProxyPort(), c.stored);
    }
    // The stored entry now exists and is shown to the dialog; returning no answer means cancel,
    // which changes nothing.
    SetProxyDialog([](const ProxySettings& current, bool keyExists) {
        EXPECT_TRUE(keyExists);
        EXPECT_EQ(current.server, "cache.local");
        return std::optional<ProxyDialogAnswer>();
    });
    EXPECT_FALSE(module->EditProxySettings());  // cancel keeps what was stored
    EXPECT_EQ(LoadProxySettings().server, "cache.local");
    SetProxyDialog(nullptr);
}

// Hooks that try to start a second transfer from inside the first one's events.
class ReentrantHooks : public ScriptedUiHooks {
public:
    // Called while the first transfer pumps events; whenever a transfer is running it tries a
    // nested DownloadFrom and records the result.
    void ProcessPendingEvents() override {
        ScriptedUiHooks::ProcessPendingEvents();
        if (module && module->Transferring())
            nestedResults.push_back(module->DownloadFrom(host, "/a.txt", nested));
    }
    TNetModule* module = nullptr;
    std::string host, nested;
    std::vector<bool> nestedResults;
};

TEST_F(NetModuleTest, NoSecondTransferFromInsideAnEvent) {
    // InstallUiHooks returns the scripted hooks from SetUp, kept here and put back at the end.
    auto hooks = std::make_unique<ReentrantHooks>();
    auto* reentrant = hooks.get();
    auto scripted = InstallUiHooks(std::move(hooks));
    reentrant->module = module.get();
    reentrant->host = server.Host();
    reentrant->nested = Local("nested.txt");
    WriteFile(reentrant->nested, kOld);
    Serve("a.txt", Body(1000));
    // The trickle path makes the first transfer pump events many times while its body arrives.
    EXPECT_TRUE(module->DownloadFrom(server.Host(), "/trickle/a.txt", Local("a.txt")));
    // A non-empty list shows the hook really ran inside the transfer; every nested attempt must
    // fail and leave the nested file as it was.
    EXPECT_FALSE(reentrant->nestedResults.empty());
    for (const bool r : reentrant->nestedResults)
        EXPECT_FALSE(r);
    EXPECT_EQ(ReadFile(reentrant->nested), kOld);
    // Cleared before the scripted hooks return so the reentrant object stops touching the module.
    reentrant->module = nullptr;
    InstallUiHooks(std::move(scripted));
}

class ThrowingHooks : public ScriptedUiHooks {
public:
    // Both the event pump and the message box throw, as if the window were gone.
    void ProcessPendingEvents() override { throw std::runtime_error("window gone"); }
    MessageResult ShowMessage(std::string_view, std::string_view, MessageIcon, MessageButtons) override {
        throw std::runtime_error("window gone");
    }
};

TEST_F(NetModuleTest, ErrorInAProgressHandlerOrAMissingFolderIsAFailedTransfer) {
    Serve("a.txt", Body(1000));
    WriteFile(Local("a.txt"), kOld);
    auto scripted = InstallUiHooks(std::make_unique<ThrowingHooks>());
    // An exception during the transfer becomes a false result; the old file stays and the module
    // is no longer transferring.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", Local("a.txt")));
    InstallUiHooks(std::move(scripted));
    EXPECT_EQ(ReadFile(Local("a.txt")), kOld);
    EXPECT_FALSE(FileExists(Local("a.txt_")));
    EXPECT_FALSE(module->Transferring());

    // Thrown while asking whether to connect: the exception goes on, the old file stays.
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    scripted = InstallUiHooks(std::make_unique<ThrowingHooks>());
    EXPECT_THROW(module->DownloadFrom(server.Host(), "/a.txt", Local("a.txt")), std::runtime_error);
    InstallUiHooks(std::move(scripted));
    EXPECT_EQ(ReadFile(Local("a.txt")), kOld);
    EXPECT_FALSE(FileExists(Local("a.txt_")));
    EXPECT_FALSE(module->Transferring());
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));

    // A local folder that does not exist fails the transfer; the same module then succeeds
    // normally.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", temp / "no/such/folder/a.txt"));
    EXPECT_TRUE(module->DownloadFrom(server.Host(), "/a.txt", Local("a.txt")));
}

TEST_F(NetModuleTest, ProcessWideModule) {
    // Starts from no module; CreateNetModule makes one and returns that same instance on a second
    // call, and DestroyNetModule removes it.
    DestroyNetModule();
    EXPECT_EQ(NetModule(), nullptr);
    TNetModule& created = CreateNetModule();
    EXPECT_EQ(NetModule(), &created);
    EXPECT_EQ(&CreateNetModule(), &created);
    DestroyNetModule();
    EXPECT_EQ(NetModule(), nullptr);
}

// The names a publisher gives its files are those the server finds for the module's requests.
TEST_F(NetModuleTest, ServerNamesAreWhereTheServerLooks) {
    // Each name is served where ServerNameOfDownload or ServerPathOfDownloadFrom say it lives,
    // then fetched through the module, so the helpers and the module must agree.
    UseActiveEntry("/db/");
    const struct {
        bool fromTileServer;
        std::string requested;
    } cases[] = {
        {false, "Models/CHAIR_Ą.DWX"},
        {false, "PREVIEW/ŁÓDŹ ŻÓŁW.JPG"},
        {true, "/TilesPict/Płytka Łódź.JPG"},
        {true, "/tliespict/ŚCIANA#1.jpg"},
    };
    for (const auto& c : cases) {
        const std::string onServer = c.fromTileServer ? ServerPathOfDownloadFrom(c.requested)
                                                      : "/db/" + ServerNameOfDownload(c.requested);
        // Serve takes a name relative to the server root, so the leading slash is dropped.
        Serve(onServer.substr(1), "bytes of " + c.requested);
        const auto local = Local("file");
        const bool ok = c.fromTileServer ? module->DownloadFrom(server.Host(), c.requested, local)
                                         : module->Download(c.requested, local);
        ASSERT_TRUE(ok) << c.requested << " looked for at " << onServer;
        EXPECT_EQ(ReadFile(local), "bytes of " + c.requested);
    }
    EXPECT_EQ(ServerNameOfDownload("Models/CHAIR_Ą.DWX"), "models/chair_\xb9.dwx");
    EXPECT_EQ(ServerPathOfDownloadFrom("/TilesPict/Płytka.JPG"), "/tilespict/p\xb3ytka.jpg");
}

// What the window follows: one started and one ended around every transfer, also a refused one,
// and progress in between while Transferring() holds.
TEST_F(NetModuleTest, TransferEventsFrameEveryTransfer) {
    std::vector<std::string> seen;
    std::vector<bool> transferringInside, nestedResults;
    long long lastReceived = 0, lastTotal = 0;
    // Three callbacks in order: started with the local path, progress with received and total
    // bytes, and ended with the result.
    module->SetTransferEvents({
        [&](const std::string& localPath) { seen.push_back("started " + localPath); },
        [&](long long received, long long total) {
            // Consecutive progress calls are collapsed into one entry so the sequence is
            // independent of the number of pieces.
            if (seen.back() != "progress") seen.push_back("progress");
            EXPECT_GE(received, lastReceived);
            lastReceived = received;
            lastTotal = total;
            transferringInside.push_back(module->Transferring());
            // A transfer started from inside a progress handler must fail and create no file.
            nestedResults.push_back(module->DownloadFrom(server.Host(), "/a.txt", Local("nested.txt")));
        },
        [&](bool success) { seen.push_back(success ? "ended ok" : "ended failed"); },
    });
    Serve("a.txt", Body(1000));
    ASSERT_TRUE(module->DownloadFrom(server.Host(), "/trickle/a.txt", Local("a.txt")));
    EXPECT_EQ(seen, (std::vector<std::string>{"started " + Local("a.txt"), "progress", "ended ok"}));
    EXPECT_EQ(lastReceived, 1000);
    EXPECT_EQ(lastTotal, 1000);
    EXPECT_FALSE(transferringInside.empty());
    for (const bool inside : transferringInside)
        EXPECT_TRUE(inside);
    for (const bool nested : nestedResults)
        EXPECT_FALSE(nested);
    EXPECT_FALSE(FileExists(Local("nested.txt")));
    EXPECT_FALSE(module->Transferring());

    seen.clear();
    // A failed request reports start and end but no progress.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/404/a.txt", Local("b.txt")));
    EXPECT_EQ(seen, (std::vector<std::string>{"started " + Local("b.txt"), "ended failed"}));

    // Offline, and the user says no: nothing is requested, and the window still hears the end.
    seen.clear();
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    ui->answer = MessageResult::No;
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", Local("c.txt")));
    // Even when the user declines and nothing is requested, the transfer is framed by started and
    // ended.
    EXPECT_EQ(seen, (std::vector<std::string>{"started " + Local("c.txt"), "ended failed"}));
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
}

// Transfers asked for on other threads take turns; a cancel ends the running one and those waiting
// at once, keeps the old files, and says nothing of the server.
TEST_F(NetModuleTest, WorkersTakeTurnsAndACancelEndsThemAtOnce) {
    Serve("a.txt", Body(2000));
    WriteFile(Local("slow.txt"), kOld);
    WriteFile(Local("queued.txt"), kOld);
    bool slowResult = true, queuedResult = true;
    std::thread slow(
        [&] { slowResult = module->DownloadFrom(server.Host(), "/drip/a.txt", Local("slow.txt")); });
    // Waits up to 500 × 10 ms, five seconds, for the dripping transfer to begin.
    for (int i = 0; i < 500 && !module->Transferring(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(module->Transferring());
    // Runs on another thread, so it waits for its turn behind the dripping transfer.
    std::thread queued(
        [&] { queuedResult = module->DownloadFrom(server.Host(), "/a.txt", Local("queued.txt")); });
    // The user interface's thread never waits for its turn.
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", Local("ui.txt")));
    // Gives the queued thread time to reach its wait before cancelling.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto cancelled = std::chrono::steady_clock::now();
    // Ends the running transfer and the waiting one; both threads return false and leave their old
    // files.
    module->CancelTransfers();
    slow.join();
    queued.join();
    // The dripping file alone would take half an hour.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
    EXPECT_FALSE(slowResult);
    EXPECT_FALSE(queuedResult);
    EXPECT_EQ(ReadFile(Local("slow.txt")), kOld);
    EXPECT_EQ(ReadFile(Local("queued.txt")), kOld);
    EXPECT_FALSE(FileExists(Local("slow.txt_")));
    EXPECT_FALSE(FileExists(Local("ui.txt")));
    // A cancel is not taken as the server failing to answer.
    EXPECT_FALSE(module->ServerUnreachable());
    // Transfers asked for afterwards run as ever.
    EXPECT_TRUE(module->DownloadFrom(server.Host(), "/a.txt", Local("queued.txt")));
    EXPECT_EQ(ReadFile(Local("queued.txt")), Body(2000));
}

// A server that did not answer in time is asked nothing more until Retry.
TEST_F(NetModuleTest, ASilentServerIsAskedNothingMoreUntilRetry) {
    // A shorter second timeout than the fixture's, so the silent server is given up on quickly.
    module->SetTimeouts(5, 1);
    Serve("a.txt", Body(100));
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/silent/a.txt", Local("a.txt")));
    // The unanswered request marks the server unreachable; the next call fails without sending
    // anything.
    EXPECT_TRUE(module->ServerUnreachable());
    const std::size_t asked = SeenPaths().size();
    EXPECT_FALSE(module->DownloadFrom(server.Host(), "/a.txt", Local("a.txt")));
    EXPECT_EQ(SeenPaths().size(), asked);
    // Retry clears the mark, and the same request then succeeds.
    module->Retry();
    EXPECT_FALSE(module->ServerUnreachable());
    EXPECT_TRUE(module->DownloadFrom(server.Host(), "/a.txt", Local("a.txt")));
    EXPECT_EQ(ReadFile(Local("a.txt")), Body(100));
}

}  // namespace
}  // namespace ardelio
