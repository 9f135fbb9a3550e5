// The "Importuj model…" dialog: the model's guessed size, the z-up setting, the rendered
// preview, and OK adding the element to the user's catalogue (or saying why not).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "CliRunner.h"
#include "StallMeter.h"
#include "app/CatalogueList.h"
#include "app/CataloguePanel.h"
#include "app/ElementsTree.h"
#include "app/ImportModelDialog.h"
#include "app/MainWindow.h"
#include "app/UiSupport.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/UserCatalogue.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;

// A box 1.2 × 0.5 × 0.4 m (x, y up, z) in two materials.
std::string WriteBox(const fs::path& folder) {
    fs::create_directories(folder);
    // The two materials are split three faces each by the usemtl lines below, so the model reads
    // with more than one material.
    std::ofstream(folder / "lawka.mtl") << "newmtl drewno\nKd 0.6 0.4 0.2\nnewmtl metal\nKd 0.5 0.5 0.5\n";
    std::ofstream obj(folder / "lawka.obj");
    // Its corners span x 0 to 1.2, y 0 to 0.5 and z 0 to 0.4, which the dialog offers as width
    // 1200, height 500 and depth 400 in millimetres when y is up.
    obj << "mtllib lawka.mtl\n"
           "v 0 0 0\nv 1.2 0 0\nv 1.2 0.5 0\nv 0 0.5 0\nv 0 0 0.4\nv 1.2 0 0.4\nv 1.2 0.5 0.4\nv 0 0.5 0.4\n"
           "usemtl drewno\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nusemtl metal\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";
    return (folder / "lawka.obj").string();
}

class ImportModelDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes go to the scripted hooks, which record each one in shown and reply with
        // answer. The raw pointer stays usable after ownership moves into InstallUiHooks.
        auto hooks = std::make_unique<ScriptedUiHooks>();
        ui = hooks.get();
        // The hooks that were installed before are kept here so TearDown can put them back.
        previous = InstallUiHooks(std::move(hooks));
        path = WriteBox(fs::path(data.Path()) / "modele");
        // The test program knows no worker switch: the command line program is the worker.
        SetModelWorkerProgram(testing::CliPath());
    }
    void TearDown() override {
        // Clears the worker program set in SetUp or by a test, so no later test inherits it.
        SetModelWorkerProgram({});
        InstallUiHooks(std::move(previous));
    }
    std::unique_ptr<ImportModelDialog> Dialog(const std::string& model = {}) {
        // An empty argument stands for the bench written in SetUp.
        const std::string file = model.empty() ? path : model;
        // The z-up choice is guessed from the file itself. If reading fails, the expectation
        // reports the error and the dialog is still built from an empty summary, so the test fails
        // instead of crashing.
        auto read = ImportModelDialog::ReadWithPreview(file, ZUpByDefault(file), std::nullopt, nullptr);
        EXPECT_TRUE(read.model) << read.error;
        return std::make_unique<ImportModelDialog>(file, read.model.value_or(ModelSummary{}), read.preview,
                                                   data.Path());
    }
    // Clicks OK and lets the worker finish.
    static void ClickOk(ImportModelDialog& dialog) {
        dialog.OkButton()->click();
        WaitIdle(dialog);
    }
    static void WaitIdle(ImportModelDialog& dialog) {
        QElapsedTimer timer;
        timer.start();
        // Polls in 10 ms slices of event processing for at most 60 s. The expectation after the
        // loop fails if the worker is still running then.
        while (dialog.Busy() && timer.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(dialog.Busy());
    }

    // Both directories live exactly as long as the fixture. SetUp and Dialog place the model files
    // and the user catalogue under data.
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ScriptedUiHooks* ui = nullptr;
    std::unique_ptr<UiHooks> previous;
    std::string path;
};

TEST_F(ImportModelDialogTest, OffersTheGuessedSizeAndTurnsAZUpModelUpright) {
    auto owned = Dialog();
    ImportModelDialog& dialog = *owned;
    EXPECT_EQ(dialog.NameEdit()->text(), "lawka");
    EXPECT_EQ(dialog.GroupBox()->currentText(), "Moje modele");
    // In metres the bench is plausible: 1.2 m along x gives 1200, y gives the height 500 and z
    // gives the depth 400.
    EXPECT_EQ(dialog.WidthBox()->value(), 1200);
    EXPECT_EQ(dialog.DepthBox()->value(), 400);
    EXPECT_EQ(dialog.HeightBox()->value(), 500);
    EXPECT_EQ(dialog.UnitBox()->currentText(), "metry");
    EXPECT_TRUE(dialog.SizeWarning()->isHidden());
    EXPECT_TRUE(dialog.ModelNotes()->isHidden());
    ASSERT_FALSE(dialog.PreviewLabel()->pixmap().isNull());
    EXPECT_EQ(dialog.PreviewLabel()->pixmap().width(), 320);

    // Checking z-up starts a new read at once, so Busy is already true. Once it ends, y and z
    // trade places: depth 500 and height 400.
    dialog.ZUpBox()->setChecked(true);
    EXPECT_TRUE(dialog.Busy());
    WaitIdle(dialog);
    EXPECT_EQ(dialog.DepthBox()->value(), 500);
    EXPECT_EQ(dialog.HeightBox()->value(), 400);
    // Every control the user can act on must carry an accessible name; a failure names its class.
    for (QWidget* control : ActionableControls(&dialog))
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
}

TEST_F(ImportModelDialogTest, OkAddsTheElementWithWhatTheFieldsSay) {
    auto owned = Dialog();
    ImportModelDialog& dialog = *owned;
    dialog.NameEdit()->setText("Ławka ogrodowa");
    dialog.GroupBox()->setEditText("Ogród");
    dialog.HeightBox()->setValue(450);
    // The placement kind is kept inside the element's order and is read back with
    // PlacementKindOfOrder below.
    dialog.KindBox()->setCurrentIndex(2);
    dialog.ElevationBox()->setValue(10);
    dialog.PriceBox()->setValue(799.99);
    ClickOk(dialog);
    ASSERT_TRUE(dialog.Result()) << dialog.LastError().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    UserCatalogue catalogue(data.Path());
    ASSERT_TRUE(catalogue.Load());
    const UserElement* element = catalogue.FindElement(dialog.Result()->id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->name, "Ławka ogrodowa");
    EXPECT_EQ(catalogue.GroupName(element->groupId), "Ogród");
    // The width was not touched, so the guessed 1200 is stored.
    EXPECT_FLOAT_EQ(element->width, 1200);
    EXPECT_FLOAT_EQ(element->height, 450);
    EXPECT_EQ(PlacementKindOfOrder(element->order), 2);
    EXPECT_FLOAT_EQ(element->elevation, 10);
    // Compared within 0.01 because the stored price need not equal 799.99 exactly.
    EXPECT_NEAR(element->price, 799.99, 0.01);
}

TEST_F(ImportModelDialogTest, AnEmptyNameIsRefusedAndTheDialogStaysOpen) {
    auto owned = Dialog();
    ImportModelDialog& dialog = *owned;
    dialog.NameEdit()->clear();
    ClickOk(dialog);
    EXPECT_FALSE(dialog.Result());
    // The refusal names the missing name, and the missing database file shows that nothing was
    // written.
    EXPECT_NE(dialog.LastError().toStdString().find("name"), std::string::npos);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(UserCatalogue(data.Path()).DatabasePath()));
}

TEST_F(ImportModelDialogTest, AnImplausibleSizeIsMarkedAndTheUnitsThatGiveAPlausibleOneAreOffered) {
    // An armchair drawn in units of about 14 cm, and a picture its material names by a path of
    // another computer that is nowhere.
    const fs::path folder = fs::path(data.Path()) / "fotel";
    fs::create_directories(folder);
    std::ofstream(folder / "fotel.mtl") << "newmtl obicie\nKd 0.5 0.1 0.1\nmap_Kd C:\\tex\\brak.jpg\n";
    std::ofstream(folder / "fotel.obj")
        << "mtllib fotel.mtl\nusemtl obicie\n"
           "v 0 0 0\nv 5.267 0 0\nv 5.267 5.733 0\nv 0 5.733 0\nv 0 0 6.048\nv 5.267 0 6.048\n"
           "v 5.267 5.733 6.048\nv 0 5.733 6.048\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 "
           "3 7 6\n";
    auto owned = Dialog((folder / "fotel.obj").string());
    ImportModelDialog& dialog = *owned;
    // In metres the x extent 5.267 becomes 5267 mm. The box is marked as implausible and the
    // warning lists the units that would give a plausible size.
    EXPECT_EQ(dialog.WidthBox()->value(), 5267);
    EXPECT_TRUE(dialog.WidthBox()->property("implausible").toBool());
    EXPECT_FALSE(dialog.SizeWarning()->isHidden());
    EXPECT_TRUE(dialog.SizeWarning()->text().endsWith("decymetry, cale, centymetry"))
        << dialog.SizeWarning()->text().toStdString();
    EXPECT_FALSE(dialog.ModelNotes()->isHidden());
    // The texture path in the material cannot be found, and the notes say so by file name.
    EXPECT_TRUE(dialog.ModelNotes()->text().contains("brak.jpg is missing"));

    const int decimetres = dialog.UnitBox()->findText("decymetry");
    ASSERT_GE(decimetres, 0);
    dialog.UnitBox()->setCurrentIndex(decimetres);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to act as the user picking decimetres.
    emit dialog.UnitBox()->activated(decimetres);
    // In decimetres 5.267 becomes 526.7 and rounds to 527. Likewise z 6.048 gives a depth of 605
    // and y 5.733 gives a height of 573.
    EXPECT_EQ(dialog.WidthBox()->value(), 527);
    EXPECT_EQ(dialog.DepthBox()->value(), 605);
    EXPECT_EQ(dialog.HeightBox()->value(), 573);
    EXPECT_FALSE(dialog.WidthBox()->property("implausible").toBool());
    EXPECT_TRUE(dialog.SizeWarning()->isHidden());
    // Lets any work begun by the unit change finish before OK is clicked.
    WaitIdle(dialog);
    ClickOk(dialog);
    ASSERT_TRUE(dialog.Result()) << dialog.LastError().toStdString();
    EXPECT_FLOAT_EQ(dialog.Result()->sizeMm.x, 527);
}

// A worker that dies or hangs takes neither the dialog nor the catalogue with it: the dialog
// says what happened and offers to try again.
TEST_F(ImportModelDialogTest, AWorkerThatCrashesOrHangsIsToldAndLeavesTheCatalogueAsItWas) {
    // A first, successful import creates the database file, so the failing cases below have bytes
    // to compare against.
    auto owned = Dialog();
    ClickOk(*owned);
    ASSERT_TRUE(owned->Result());
    const std::string database = UserCatalogue(data.Path()).DatabasePath();
    const auto bytes = [&] {
        std::ifstream in(database, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();

    const fs::path scripts = fs::path(data.Path()) / "workers";
    fs::create_directories(scripts);
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"crash", "#!/bin/sh\nkill -SEGV $$\n", "made the model reader fail (signal 11)"},
        {"hang", "#!/bin/sh\nexec sleep 30\n", "took longer than 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path worker = scripts / c.name;
        std::ofstream(worker) << c.script;
        // owner_all includes the execute bit, so the script can be run as the worker.
        fs::permissions(worker, fs::perms::owner_all);
        // The dialog is built before the limit and worker change, so its first read still uses the
        // command line program.
        auto dialog = Dialog();
        ASSERT_TRUE(WriteSetting(kImportSection, "time-limit", "1"));
        SetModelWorkerProgram(worker.string());
        ui->shown.clear();
        // The one message expected is given the answer No.
        ui->answer = MessageResult::No;
        ClickOk(*dialog);
        EXPECT_FALSE(dialog->Result());
        // Exactly one message must appear, offering Retry or Cancel.
        ASSERT_EQ(ui->shown.size(), 1u);
        EXPECT_EQ(ui->shown[0].buttons, MessageButtons::RetryCancel);
        EXPECT_NE(ui->shown[0].text.find(c.message), std::string::npos) << ui->shown[0].text;
        EXPECT_NE(ui->shown[0].text.find("Projekt i katalog pozostały bez zmian."), std::string::npos);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // The database must be byte for byte as it was before the failed import.
        EXPECT_EQ(bytes(), before);
        // Restores the working program and a generous limit for the next case and for the end of
        // the test.
        SetModelWorkerProgram(testing::CliPath());
        ASSERT_TRUE(WriteSetting(kImportSection, "time-limit", "60"));
    }
}

TEST_F(ImportModelDialogTest, AnImportedElementIsChangedAndDeletedThroughTheDialog) {
    auto owned = Dialog();
    owned->NameEdit()->setText("Ławka");
    ClickOk(*owned);
    ASSERT_TRUE(owned->Result());
    const int id = owned->Result()->id;

    // Built from an element id, the dialog edits what is stored. The z-up choice is hidden, yet a
    // preview is still drawn.
    ImportModelDialog edit(id, data.Path());
    EXPECT_EQ(edit.NameEdit()->text(), "Ławka");
    EXPECT_EQ(edit.WidthBox()->value(), 1200);
    EXPECT_TRUE(edit.ZUpBox()->isHidden());
    EXPECT_FALSE(edit.PreviewLabel()->pixmap().isNull());
    edit.NameEdit()->setText("Ławka dębowa");
    edit.DepthBox()->setValue(420);
    edit.PriceBox()->setValue(50);
    edit.OkButton()->click();
    // Result is checked straight after the click, with no wait, so the edit takes effect without
    // waiting for a worker.
    ASSERT_TRUE(edit.Result()) << edit.LastError().toStdString();
    UserCatalogue catalogue(data.Path());
    ASSERT_TRUE(catalogue.Load());
    ASSERT_NE(catalogue.FindElement(id), nullptr);
    EXPECT_EQ(catalogue.FindElement(id)->name, "Ławka dębowa");
    EXPECT_FLOAT_EQ(catalogue.FindElement(id)->depth, 420);
    EXPECT_FLOAT_EQ(catalogue.FindElement(id)->price, 50);

    ui->answer = MessageResult::No;
    // Delete asks first: with No the element stays, and with Yes it goes. The last message names
    // the element by its changed name.
    EXPECT_FALSE(ImportModelDialog::Delete(nullptr, data.Path(), id));
    ui->answer = MessageResult::Yes;
    EXPECT_TRUE(ImportModelDialog::Delete(nullptr, data.Path(), id));
    ASSERT_FALSE(ui->shown.empty());
    EXPECT_NE(ui->shown.back().text.find("Ławka dębowa"), std::string::npos);
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.FindElement(id), nullptr);
}

TEST_F(ImportModelDialogTest, TheWindowOffersTheImportAndShowsTheUsersGroupWithTheCatalogue) {
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    auto owned = Dialog();
    ClickOk(*owned);
    ASSERT_TRUE(owned->Result());

    TListaBaz databases;
    // A default database entry is needed for the window to load a catalogue with the user's group
    // in it.
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    MainWindow window(DesignServices{&databases, nullptr});
    QAction* import = window.Action("ImportModel1");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "Importuj model…");
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_FALSE(menus.empty());
    // The import action must sit in the first menu of the menu bar.
    EXPECT_TRUE(menus.front()->menu()->actions().contains(import));

    ASSERT_TRUE(window.UseElementsCatalogue(entry));
    // The user's group appears at the top level of the groups tree under its default name.
    QTreeWidgetItem* group = window.GroupsTree()->ItemOfGroup(kUserRootGroupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), "Moje modele");
    EXPECT_EQ(group->parent(), nullptr);
    ASSERT_NE(window.GetDesign().ElementsCatalogue()->FindElement(owned->Result()->id), nullptr);
}

// The list's context menu on an imported element deletes it, and the list follows.
// A wavy grid of about 100,000 triangles (some 8 MB of text): long enough to read that a window
// waiting for it would stall.
std::string WriteLargeModel(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string path = (folder / "siatka.obj").string();
    std::ofstream out(path);
    // 225 × 225 = 50,625 vertices, each with the same normal, and 224 × 224 cells of two triangles
    // each, which makes 100,352 triangles.
    constexpr int kSide = 224;
    for (int row = 0; row <= kSide; ++row)
        for (int column = 0; column <= kSide; ++column)
            out << "v " << column * 0.004 << ' ' << row * 0.004 << ' ' << 0.01 * ((column * 7 + row * 3) % 11)
                << "\nvn 0 0 1\n";
    for (int row = 1; row <= kSide; ++row)
        for (int column = 1; column <= kSide; ++column) {
            // OBJ indices start at 1. a is a cell's corner, b its right neighbour, c the corner
            // one row up and d the corner diagonal to a. For row 1 and column 1: a = 1, b = 2, c =
            // 226 and d = 227.
            const int a = (row - 1) * (kSide + 1) + column, b = a + 1, c = a + kSide + 1, d = c + 1;
            out << "f " << a << "//" << a << ' ' << b << "//" << b << ' ' << d << "//" << d << "\nf " << a
                << "//" << a << ' ' << d << "//" << d << ' ' << c << "//" << c << '\n';
        }
    return path;
}

// The window goes on answering while the worker reads the model, draws it and imports it.
TEST_F(ImportModelDialogTest, TheWindowAnswersWhileALargeModelIsReadAndImported) {
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    const std::string model = WriteLargeModel(fs::path(data.Path()) / "duze");
    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    MainWindow window(DesignServices{&databases, nullptr});
    window.show();
    ASSERT_TRUE(window.UseElementsCatalogue(entry));
    // The file chooser is replaced, so the action opens the large model without a file dialog.
    window.chooseFile = [&](const QString&, const QString&, bool, const QString&) {
        return QString::fromStdString(model);
    };
    bool okPressed = false;
    QTimer answer;
    // Every 20 ms the timer looks for a visible import dialog that is no longer busy and clicks
    // its OK exactly once; okPressed keeps later ticks from clicking again.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ImportModelDialog*>(widget);
                dialog && dialog->isVisible() && !dialog->Busy() && !okPressed) {
                okPressed = true;
                dialog->OkButton()->click();
            }
    });
    answer.start(20);
    test::StallMeter meter;
    window.Action("ImportModel1")->trigger();
    // The longest stall the meter recorded while the import ran must stay under 1.5 s.
    EXPECT_LT(meter.Longest(), std::chrono::milliseconds(1500));
    EXPECT_TRUE(okPressed);
    UserCatalogue user(data.Path());
    ASSERT_TRUE(user.Load());
    // Exactly one element is in the user's catalogue, and the window's catalogue finds it too.
    ASSERT_EQ(user.Elements().size(), 1u);
    EXPECT_NE(window.GetDesign().ElementsCatalogue()->FindElement(user.Elements().front().id), nullptr);
}

TEST_F(ImportModelDialogTest, AnImportedElementIsDeletedFromTheListsContextMenu) {
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    auto owned = Dialog();
    ClickOk(*owned);
    ASSERT_TRUE(owned->Result());
    TListaBaz databases;
    MainWindow window(DesignServices{&databases, nullptr});
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(window.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)));
    // The list shows the user's root group, which holds only the bench imported above.
    window.Catalogue()->ShowGroupElements(kUserRootGroupId);
    CatalogueListView& list = *window.Catalogue()->ElementList();
    ASSERT_EQ(list.Model().rowCount(), 1);
    // The context menu is asked for at the centre of the first row, as a right click there would
    // do.
    const QPoint at = list.visualRect(list.Model().index(0, 0)).center();
    ui->answer = MessageResult::Yes;
    // The menu's second entry, once it is open.
    QTimer::singleShot(50, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
                menu->actions().at(1)->trigger();
                menu->close();
            }
    });
    emit list.customContextMenuRequested(at);
    // The only message is the deletion's confirmation, answered Yes. Afterwards the element is
    // gone from the window's catalogue and from the list.
    EXPECT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(window.GetDesign().ElementsCatalogue()->FindElement(owned->Result()->id), nullptr);
    EXPECT_EQ(list.Model().rowCount(), 0);
}

}  // namespace
}  // namespace ardelio
