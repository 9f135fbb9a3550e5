// Importing model files into the user's own catalogue: reading, units, materials, pictures and
// the files written; bad inputs leave the catalogue as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ElementTestSupport.h"
#include "GlobalClasses/ByteStream.h"
#include "ModelFixtures.h"
#include "RequireGl.h"
#include "catalogue/ModelImport.h"
#include "catalogue/UserCatalogue.h"
#include "platform/Jpeg.h"
#include "view3d/Object3D.h"
#include "view3d/OffscreenContext.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Builds on ElementsFixture's temp folder: model files are written under models, and the user
// catalogue lives in data/MOJE_MODELE.
class ElementImportTest : public ElementsFixture {
protected:
    fs::path Models() const { return fs::path(temp / "models"); }
    std::string Root() const { return temp / "data"; }
    std::string UserFolder() const { return Root() + "/MOJE_MODELE/"; }

    // A failed read marks the test failed but returns an empty ImportedModel, so the test goes on
    // and its later checks fail too.
    ImportedModel Read(const std::string& path, bool zUp = false) {
        std::string error;
        auto model = ReadModelFile(path, zUp, error);
        EXPECT_TRUE(model) << error;
        return model ? std::move(*model) : ImportedModel{};
    }
    // Only name and size are set; every other setting keeps the ImportSettings default.
    ImportSettings Settings(const std::string& name, Vector3f size) {
        ImportSettings settings;
        settings.name = name;
        settings.sizeMm = size;
        return settings;
    }
    // Every file below the user's folder, relative to it.
    std::vector<std::string> UserFiles() const {
        std::vector<std::string> files;
        std::error_code error;
        // The error_code overloads end the walk with an empty list when the folder is missing,
        // which the tests that expect nothing written need; sorting lets two listings compare
        // equal.
        for (fs::recursive_directory_iterator it(UserFolder(), error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file()) files.push_back(fs::relative(it->path(), UserFolder()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(ElementImportTest, GuessesTheUnitFromTheSizeAndTurnsYUpIntoZUp) {
    struct Case {
        double scale;
        LengthUnit unit;
    };
    // The same box is drawn at three scales: 0.8 m wide appears as 0.8, 80 or 800 in the file, and
    // the guessed unit must bring each back to 800 mm.
    for (const Case c : {Case{1, LengthUnit::Metre}, Case{100, LengthUnit::Centimetre},
                         Case{1000, LengthUnit::Millimetre}}) {
        SCOPED_TRACE(c.scale);
        // 0.8 m wide, 0.9 m high (y), 0.6 m deep (z).
        const std::string path = WriteBoxObj(Models(), "box" + std::to_string(int(c.scale)), 0.8 * c.scale,
                                             0.9 * c.scale, 0.6 * c.scale, {});
        const ImportedModel model = Read(path);
        EXPECT_EQ(model.unit, c.unit);
        // GuessedSizeMm applies the unit and turns y up into z up; at scale 100 the file's 80 × 90
        // × 60 gives 800 wide, 600 deep and 900 high.
        const Vector3f size = model.GuessedSizeMm();
        EXPECT_NEAR(size.x, 800, 0.5);
        EXPECT_NEAR(size.y, 600, 0.5);  // depth from the file's z
        EXPECT_NEAR(size.z, 900, 0.5);  // height from the file's y
    }
}

TEST_F(ElementImportTest, AZUpModelKeepsItsAxes) {
    // With zUp set, the extents come back in the file's own order, 80 × 90 × 60, with no swap.
    const ImportedModel model = Read(WriteBoxObj(Models(), "zup", 80, 90, 60, {}), true);
    EXPECT_NEAR(model.extents.x, 80, 1e-3);
    EXPECT_NEAR(model.extents.y, 90, 1e-3);
    EXPECT_NEAR(model.extents.z, 60, 1e-3);
}

TEST_F(ElementImportTest, FittingScalesStandsOnTheFloorAndCentresTheFootprint) {
    ImportedModel model = Read(WriteBoxObj(Models(), "fit", 3, 5, 2, {}));
    // Read y up, the file's 3 × 5 × 2 box is 3 wide, 2 deep and 5 high; fitting it to 600 × 400 ×
    // 1000 mm takes a factor of 200 each way, then moves it onto the floor with its footprint
    // centred on the origin.
    FitToSize(*model.object, {600, 400, 1000});
    // The bounds are gathered by hand over every corner of every face rather than taken from the
    // object's own size fields.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& layer : model.object->layers)
        for (const auto& face : layer->faces)
            for (const Point3& v : face->vertices) {
                const double p[3] = {v.x, v.y, v.z};
                for (int i = 0; i < 3; ++i)
                    lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
            }
    // The box must span −300 to 300 on x, −200 to 200 on y, and 0 to 1000 on z.
    EXPECT_NEAR(lo[0], -300, 1e-6);
    EXPECT_NEAR(hi[0], 300, 1e-6);
    EXPECT_NEAR(lo[1], -200, 1e-6);
    EXPECT_NEAR(hi[1], 200, 1e-6);
    EXPECT_NEAR(lo[2], 0, 1e-6);
    EXPECT_NEAR(hi[2], 1000, 1e-6);
}

TEST_F(ElementImportTest, TwoMaterialsGiveTwoLayersWithTheirColours) {
    const std::string path =
        WriteBoxObj(Models(), "two", 0.5, 0.5, 0.5, {{"czerwony", 1, 0, 0}, {"niebieski", 0, 0, 1}});
    const ImportedModel model = Read(path);
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[0].layerName, "czerwony");
    // The MTL colour 1 0 0 becomes 255 0 0, and the layer names keep the material names.
    EXPECT_EQ(model.materials[0].colour, RgbColour(255, 0, 0));
    EXPECT_EQ(model.materials[1].layerName, "niebieski");
    EXPECT_EQ(model.materials[1].colour, RgbColour(0, 0, 255));
    ASSERT_EQ(model.object->layers.size(), 2u);
    EXPECT_EQ(model.object->layers[0]->faces.size(), 6u);  // three sides, two triangles each
    // Layer parameters hold colour as floats from 0 to 1, so blue's third component is 1.
    EXPECT_FLOAT_EQ(model.object->layers[1]->parameters.colour.z, 1);

    std::string error;
    const auto imported = ImportIntoUserCatalogue(model, Settings("Szafka", {500, 500, 500}), Root(), error);
    ASSERT_TRUE(imported) << error;
    // User elements take ids from kUserIdBase up.
    EXPECT_GE(imported->id, kUserIdBase);

    // The model file holds the two layers; each colour is a texture picture of that colour.
    TObject3D written;
    // The model is stored as m<id>.dwx under 3d.
    ASSERT_TRUE(written.LoadFromFile(UserFolder() + "3d/m" + std::to_string(imported->id) + ".dwx"));
    ASSERT_EQ(written.layers.size(), 2u);
    EXPECT_EQ(written.layers[0]->Name(), "czerwony");
    // The written modelSize follows the requested 500 mm, not the file's 0.5.
    EXPECT_NEAR(written.modelSize.x, 500, 0.5);
    EXPECT_NEAR(written.modelSize.z, 500, 0.5);
    UserCatalogue catalogue(Root());
    ASSERT_TRUE(catalogue.Load());
    // Neither material has a picture, yet each gets a texture, which is a picture filled with its
    // colour.
    ASSERT_EQ(catalogue.Textures().size(), 2u);
    const Colour expected[2] = {RgbColour(255, 0, 0), RgbColour(0, 0, 255)};
    for (int k = 0; k < 2; ++k) {
        Bitmap picture;
        // A texture's path names its file under kolory without the .jpg extension.
        ASSERT_TRUE(ReadJpegFile(UserFolder() + "kolory/" + catalogue.Textures()[k].path + ".jpg", picture));
        EXPECT_TRUE(NearColour(picture.Pixel(4, 4), expected[k]));
    }
    ASSERT_EQ(catalogue.Links().size(), 2u);
    // Links join layers to textures in material order, so the second one belongs to niebieski.
    EXPECT_EQ(catalogue.Links()[1].layerName, "niebieski");
}

TEST_F(ElementImportTest, TexturePicturesAreCopiedAsJpegWhateverTheirKind) {
    for (const bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg);
        const std::string picture = jpeg ? "tex/drewno.jpg" : "tex/drewno.bmp";
        // Two colours are given, and the checks at columns 2 and 13 of the 16-wide copy expect the
        // first on the left and the second on the right.
        WriteTexturePicture(Models() / picture, RgbColour(200, 120, 40), RgbColour(40, 160, 60), jpeg);
        const std::string path =
            WriteBoxObj(Models(), jpeg ? "tj" : "tb", 1, 1, 1, {{"drewno", 1, 1, 1, picture}});
        const ImportedModel model = Read(path);
        ASSERT_EQ(model.materials.size(), 1u);
        ASSERT_TRUE(model.materials[0].texture);
        std::string error;
        const auto imported =
            ImportIntoUserCatalogue(model, Settings("Stół", {1000, 1000, 1000}), Root(), error);
        ASSERT_TRUE(imported) << error;
        Bitmap copied;
        ASSERT_TRUE(
            ReadJpegFile(UserFolder() + "kolory/m" + std::to_string(imported->id) + "_1.jpg", copied));
        // The copy keeps the source width of 16, whichever format the source was in.
        EXPECT_EQ(copied.Width(), 16);
        EXPECT_TRUE(NearColour(copied.Pixel(2, 8), RgbColour(200, 120, 40)));
        EXPECT_TRUE(NearColour(copied.Pixel(13, 8), RgbColour(40, 160, 60)));
    }
}

TEST_F(ElementImportTest, WritesThePlanPictureAndPreviewsOfTheElement) {
    std::string why;
    // Rendering the pictures needs OpenGL, so without an offscreen context the test is skipped
    // rather than failed.
    if (!OffscreenGLContext::Create(1, 1, &why)) ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << why;
    const ImportedModel model =
        Read(WriteBoxObj(Models(), "pic", 0.8, 0.4, 0.4, {{"zielony", 0.1, 0.7, 0.1}}));
    std::string error;
    const auto imported = ImportIntoUserCatalogue(model, Settings("Ława", {800, 400, 400}), Root(), error);
    ASSERT_TRUE(imported) << error;
    const std::string stem = "m" + std::to_string(imported->id) + ".jpg";
    Bitmap plan, preview, large;
    ASSERT_TRUE(ReadJpegFile(UserFolder() + "2d/" + stem, plan));
    ASSERT_TRUE(ReadJpegFile(UserFolder() + "preview/" + stem, preview));
    ASSERT_TRUE(ReadJpegFile(UserFolder() + "bigpreview/" + stem, large));
    // A quarter pixel per millimetre over the footprint.
    EXPECT_EQ(plan.Width(), 200);
    EXPECT_EQ(plan.Height(), 100);
    EXPECT_EQ(preview.Width(), 96);
    EXPECT_EQ(large.Width(), 320);
    // Seen from above the box covers its footprint, never in the plan's transparent white.
    EXPECT_NE(plan.Pixel(100, 50), colours::White);
    // The green material (0.1, 0.7, 0.1) must show through at the centre.
    EXPECT_GT(GreenOf(plan.Pixel(100, 50)), RedOf(plan.Pixel(100, 50)));
}

TEST_F(ElementImportTest, BadInputsGiveAMessageAndWriteNothing) {
    fs::create_directories(Models());
    std::ofstream(Models() / "empty.obj");
    // damaged mixes a short vertex line, a face pointing at missing vertices, plain text and
    // control bytes; its case only requires some message.
    WriteText(Models() / "damaged.obj", "v 1 2 3\nv 1 x\nf 1 2 99 100\nthis is no model\n\x01\x02\x03");
    // The extension belongs to no known reader.
    WriteText(Models() / "model.xyzzy", "v 0 0 0\n");
    // flat's quad lies in the plane y = 0, so it has no height.
    WriteText(Models() / "flat.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4\n");
    // points holds only a point element and no faces.
    WriteText(Models() / "points.obj", "v 0 0 0\nv 1 1 1\np 1 2\n");
    {
        // More triangles than the limit.
        std::string huge = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
        // The loop runs kMaxTriangles + 1 times, so the file is exactly one triangle over the
        // limit.
        for (std::size_t i = 0; i <= ImportLimits::kMaxTriangles; ++i)
            huge += "f 1 2 3\n";
        WriteText(Models() / "huge.obj", huge);
    }
    {
        // Larger than the limit: a sparse file costs no disk.
        std::ofstream(Models() / "bigfile.obj") << "v 0 0 0\n";
        // Resizing extends the file to one byte over kMaxFileBytes; the added bytes read as zeros.
        fs::resize_file(Models() / "bigfile.obj", ImportLimits::kMaxFileBytes + 1);
    }
    // Headers that claim far more than the file holds (the reader would take gigabytes first).
    WriteText(Models() / "counts.off", "OFF\n422222222 1 0\n0 0 0\n");
    WriteText(Models() / "counts.ply",
              "ply\nformat binary_little_endian 1.0\nelement vertex 400000000\nproperty float x\n"
              "property float y\nproperty float z\nend_header\n\0\0\0\0");
    struct Case {
        const char* file;
        const char* message;
    };
    // The empty expected messages match any text, so those cases only require that an error was
    // given.
    const Case cases[] = {
        {"missing.obj", "there is no model file"},
        {"empty.obj", "is empty"},
        {"damaged.obj", ""},
        {"model.xyzzy", "cannot be imported"},
        {"flat.obj", "no size"},
        {"points.obj", ""},
        {"huge.obj", "more than 500000"},
        {"bigfile.obj", "larger than 200 MB"},
        {"counts.off", "more corners or faces than its size can"},
        {"counts.ply", "more corners or faces than its size can"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_FALSE(ReadModelFile((Models() / c.file).string(), false, error));
        // Every refusal carries a message, including the cases that expect no particular words.
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Reading alone, even when it fails, never creates the user folder.
    EXPECT_FALSE(fs::exists(UserFolder()));
}

TEST_F(ElementImportTest, ModelsFromTheWildImportTheirFacesAndTheirPicturesWhereverTheyLie) {
    // Edges written as two-cornered faces and as lines, and points, beside the box's faces.
    WriteText(Models() / "edges.obj",
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
              "f 1 4 3 2\nf 5 6 7 8\nf 1 2\nl 2 3 7\nf 1 2 6 5\nf 4 8 7 3\np 3\nf 1 5 8 4\nf 2 3 7 6\n");
    const ImportedModel edges = Read((Models() / "edges.obj").string());
    ASSERT_TRUE(edges.object);
    std::size_t faces = 0;
    for (const auto& layer : edges.object->layers)
        faces += layer->faces.size();
    EXPECT_EQ(faces, 12u);
    EXPECT_TRUE(edges.warnings.empty());

    // Pictures named by another computer's paths lie beside the model or in a folder below it,
    // their names in another case; a missing or unreadable one leaves the material's colour.
    const Colour wood = RgbColour(150, 100, 50);
    // The picture lies in a Textures folder with a name whose case differs from the one the MTL
    // gives with a Windows path, so only the file name, matched regardless of case, can find it.
    WriteTexturePicture(Models() / "Textures/WOODFINE0031_10_s.JPG", wood, wood, true);
    WriteTexturePicture(Models() / "maple.bmp", wood, wood, false);
    WriteText(Models() / "broken.png", "not a picture at all");
    WriteBoxObj(Models(), "wild", 1, 1, 1,
                {{"fine", 1, 1, 1, R"(C:\Documents and Settings\jan\Pulpit\WoodFine0031_10_S.jpg)"},
                 {"maple", 1, 1, 1, "D:/modele/MAPLE.BMP"},
                 {"gone", 0.2, 0.4, 0.6, "C:/nie_ma/nie_ma.png"},
                 {"broken", 1, 1, 1, "broken.png"}});
    const ImportedModel wild = Read((Models() / "wild.obj").string());
    ASSERT_EQ(wild.materials.size(), 4u);
    ASSERT_TRUE(wild.materials[0].texture);
    EXPECT_TRUE(NearColour(wild.materials[0].texture->Pixel(4, 4), wood));
    ASSERT_TRUE(wild.materials[1].texture);
    EXPECT_FALSE(wild.materials[2].texture);
    // The colour 0.2 0.4 0.6 times 255 gives 51, 102 and 153.
    EXPECT_EQ(wild.materials[2].colour, RgbColour(51, 102, 153));
    EXPECT_FALSE(wild.materials[3].texture);
    // Only the missing and the unreadable picture warn; the two pictures found add nothing.
    ASSERT_EQ(wild.warnings.size(), 2u);
    EXPECT_NE(wild.warnings[0].find("nie_ma.png is missing; the layer takes the material's colour"),
              std::string::npos)
        << wild.warnings[0];
    EXPECT_NE(wild.warnings[1].find("broken.png cannot be read"), std::string::npos) << wild.warnings[1];
}

TEST_F(ElementImportTest, ImplausibleSizesAreToldWithTheUnitsThatGiveAPlausibleOne) {
    const struct {
        Vector3f extents;
        LengthUnit guessed;
        bool plausible;
        std::vector<LengthUnit> units;
    } cases[] = {
        // An armchair of 73.5 × 84.4 × 80 cm drawn in units of about 14 cm.
        {{5.267f, 6.048f, 5.733f},
         LengthUnit::Metre,
         false,
         {LengthUnit::Decimetre, LengthUnit::Inch, LengthUnit::Centimetre}},
        {{60, 40, 80},
         LengthUnit::Centimetre,
         true,
         {LengthUnit::Inch, LengthUnit::Centimetre, LengthUnit::Millimetre}},
        {{0.6f, 0.4f, 0.8f}, LengthUnit::Metre, true, {LengthUnit::Metre, LengthUnit::Decimetre}},
        // A cup in millimetres is taken for centimetres: 80 cm, plausible.
        {{80, 80, 95},
         LengthUnit::Centimetre,
         true,
         {LengthUnit::Inch, LengthUnit::Centimetre, LengthUnit::Millimetre}},
        // A hall in millimetres, and a speck.
        {{40000, 30000, 3000}, LengthUnit::Millimetre, false, {}},
        {{0.01f, 0.02f, 0.01f}, LengthUnit::Metre, false, {}},
    };
    for (const auto& c : cases) {
        ImportedModel model;
        model.extents = c.extents;
        model.unit = GuessUnit(c.extents);
        SCOPED_TRACE(std::to_string(c.extents.x));
        EXPECT_EQ(model.unit, c.guessed);
        // Plausibility is judged on the guessed size in millimetres alone.
        EXPECT_EQ(PlausibleFurnitureSize(model.GuessedSizeMm()), c.plausible);
        EXPECT_EQ(PlausibleUnits(c.extents), c.units);
    }
    // Each unit's symbol reads back as the same unit, and ft is not among them.
    for (const LengthUnit unit : kAllLengthUnits)
        EXPECT_EQ(UnitOfSymbol(UnitSymbol(unit)), unit);
    EXPECT_FALSE(UnitOfSymbol("ft"));
}

TEST_F(ElementImportTest, WrongSettingsAreRefusedBeforeAnythingIsWritten) {
    const ImportedModel model = Read(WriteBoxObj(Models(), "box", 1, 1, 1, {}));
    struct Case {
        ImportSettings settings;
        const char* message;
    };
    // Each case breaks one setting: a blank name, a side of 0 or 30000 mm, placement kind 4,
    // elevation −5, or price −1.
    const Case cases[] = {
        {{" ", "", {100, 100, 100}, 0, 0, 0}, "name"},
        {{"A", "", {0, 100, 100}, 0, 0, 0}, "between 1 and 20000"},
        {{"A", "", {100, 100, 30000}, 0, 0, 0}, "between 1 and 20000"},
        {{"A", "", {100, 100, 100}, 4, 0, 0}, "placement kind"},
        {{"A", "", {100, 100, 100}, 0, -5, 0}, "elevation"},
        {{"A", "", {100, 100, 100}, 0, 0, -1}, "price"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ImportIntoUserCatalogue(model, c.settings, Root(), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Settings are checked before the user folder is created.
    EXPECT_FALSE(fs::exists(UserFolder()));
}

TEST_F(ElementImportTest, AFailedWriteLeavesTheEarlierCatalogueWholeAndNoNewFiles) {
    const ImportedModel model = Read(WriteBoxObj(Models(), "box", 1, 1, 1, {{"a", 1, 0, 0}}));
    std::string error;
    const auto first = ImportIntoUserCatalogue(model, Settings("Pierwszy", {100, 100, 100}), Root(), error);
    ASSERT_TRUE(first) << error;
    std::vector<std::uint8_t> before;
    // The database bytes and the file list after the first import are what the failed import must
    // leave unchanged.
    ASSERT_TRUE(ReadFileBytes(UserFolder() + "moje.db", before));
    const std::vector<std::string> filesBefore = UserFiles();

    // The next element's plan picture cannot be written: a folder stands where its file goes.
    UserCatalogue peek(Root());
    ASSERT_TRUE(peek.Load());
    // peek loads the catalogue to learn the id the second import will take.
    const int next = peek.TakeId();
    // A folder standing at the plan picture's .saving name blocks that write for the second
    // import.
    fs::create_directories(UserFolder() + "2d/m" + std::to_string(next) + ".jpg.saving");
    EXPECT_FALSE(ImportIntoUserCatalogue(model, Settings("Drugi", {100, 100, 100}), Root(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(ReadFileBytes(UserFolder() + "moje.db", after));
    // Identical database bytes and file list show that the failed import left behind none of what
    // it began writing.
    EXPECT_EQ(before, after);
    EXPECT_EQ(UserFiles(), filesBefore);
}

TEST_F(ElementImportTest, AnUnreadableCatalogueIsNeitherOverwrittenNorShown) {
    const ImportedModel model = Read(WriteBoxObj(Models(), "box", 1, 1, 1, {}));
    // A file that is not a database stands where the catalogue is read from.
    WriteText(UserFolder() + "moje.db", "not a database");
    std::string error;
    EXPECT_FALSE(ImportIntoUserCatalogue(model, Settings("A", {100, 100, 100}), Root(), error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(UserFolder() + "moje.db", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "not a database");
    // Only the unreadable database remains, untouched, with nothing added beside it.
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"moje.db"});
}

// A tetrahedron 2 × 1 × 3 metres (x, y up, z) in glTF 2.0, its buffer inside as a data address,
// with a red base colour.
std::string GltfTetrahedron() {
    // Four corners: the origin, and 2 on x, 1 on y and 3 on z.
    const float positions[] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3};
    // Four triangles with 16-bit indices, twelve in all.
    const std::uint16_t indices[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    // 12 floats of 4 bytes give 48, then 12 indices of 2 bytes give 24, 72 in all, matching the
    // buffer's byteLength and the two views' offsets and lengths.
    std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
    bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Base64 turns each group of three bytes into four characters and pads a short last group with
    // '='; 72 bytes split evenly into 24 groups, so no padding is needed here.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        base64 += kDigits[(n >> 18) & 63];
        base64 += kDigits[(n >> 12) & 63];
        base64 += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        base64 += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"name": "czerwien", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
  "buffers": [{"byteLength": 72, "uri": "data:application/octet-stream;base64,)" +
           base64 + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 24}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [2, 1, 3]},
                {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}]})";
}

TEST_F(ElementImportTest, ReadsGltfWithItsBaseColour) {
    WriteText(Models() / "czworoscian.gltf", GltfTetrahedron());
    const ImportedModel model = Read((Models() / "czworoscian.gltf").string());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].layerName, "czerwien");
    EXPECT_EQ(model.materials[0].colour, RgbColour(255, 0, 0));
    // Extents of 2 × 1 × 3 are guessed as metres, then turned z up to 2000 wide, 3000 deep and
    // 1000 high.
    EXPECT_EQ(model.unit, LengthUnit::Metre);
    const Vector3f size = model.GuessedSizeMm();
    EXPECT_NEAR(size.x, 2000, 0.5);
    EXPECT_NEAR(size.y, 3000, 0.5);
    EXPECT_NEAR(size.z, 1000, 0.5);
    // Four triangles in one material give one layer of 4 faces.
    EXPECT_EQ(model.object->layers[0]->faces.size(), 4u);
}

TEST_F(ElementImportTest, ReadsColladaInItsOwnUnitAndUpAxis) {
    // 200 × 100 × 300 centimetres with z up, as the file declares: the library turns it y up and
    // into metres.
    WriteText(Models() / "czworoscian.dae", R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="centimeter" meter="0.01"/><up_axis>Z_UP</up_axis></asset>
  <library_effects>
    <effect id="e"><profile_COMMON><technique sid="t"><lambert><diffuse><color>0 0.5 1 1</color></diffuse></lambert></technique></profile_COMMON></effect>
  </library_effects>
  <library_materials><material id="m" name="niebieski"><instance_effect url="#e"/></material></library_materials>
  <library_geometries>
    <geometry id="g"><mesh>
      <source id="p"><float_array id="pa" count="12">0 0 0 200 0 0 0 100 0 0 0 300</float_array>
        <technique_common><accessor source="#pa" count="4" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
      <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
      <triangles material="mat" count="4"><input semantic="VERTEX" source="#v" offset="0"/><p>0 2 1 0 1 3 0 3 2 1 2 3</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="s"><node id="n"><instance_geometry url="#g"><bind_material><technique_common><instance_material symbol="mat" target="#m"/></technique_common></bind_material></instance_geometry></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)");
    // 200 cm becomes 2 m and the file's z-up axes are turned y up; the reader turns them back to z
    // up, giving 2000 × 1000 × 3000 mm.
    const ImportedModel model = Read((Models() / "czworoscian.dae").string());
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].layerName, "niebieski");
    // The diffuse 0.5 green becomes 128, as 0.5 × 255 = 127.5 rounds up.
    EXPECT_EQ(model.materials[0].colour, RgbColour(0, 128, 255));
    const Vector3f size = model.GuessedSizeMm();
    EXPECT_NEAR(size.x, 2000, 0.5);
    EXPECT_NEAR(size.y, 1000, 0.5);
    EXPECT_NEAR(size.z, 3000, 0.5);
}

}  // namespace
}  // namespace ardelio::testing
