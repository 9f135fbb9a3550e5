// Makes the README's pictures: the room editor as a new user first sees it, and the main window
// with a project loaded, each saved as PNG.
//   ardelio-screenshots --out DIR [--data DIR] [--project FILE.npf]

#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/RoomEditor.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"

using namespace ardelio;

namespace {

// Lets the windows lay out, paint and draw their first 3D frames.
void Settle(int milliseconds = 1000) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget& widget, const QString& path) {
    const QPixmap picture = widget.grab();
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("saved: %s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ArdelioApplication application(argc, argv);
    QString out, data, project;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--out")
            out = arguments[i + 1];
        else if (arguments[i] == "--data")
            data = arguments[i + 1];
        else if (arguments[i] == "--project")
            project = arguments[i + 1];
    }
    if (out.isEmpty()) {
        std::fputs("usage: ardelio-screenshots --out DIR [--data DIR] [--project FILE.npf]\n", stderr);
        return 2;
    }
    QDir().mkpath(out);
    // The pictures show the program as it comes: no settings of the machine's user.
    QTemporaryDir config;
    SetConfigDir(config.path().toStdString());
    QTemporaryDir freshData;
    SetDataRoot(data.isEmpty() ? freshData.path().toStdString() : data.toStdString());
    InstallSampleCatalogueIfMissing(DataRoot());
    LoadQtTranslations(application);

    ApplicationObjects objects;
    MainWindow& window = objects.Window();
    window.resize(1280, 800);
    window.show();
    Settle();

    bool ok = true;
    {
        TWallsEditor1 editor(&window);
        TParametryBaz* current = objects.Databases().ActiveEntry();
        editor.chosenDatabase = current;
        editor.SetDatabases({{current->displayName, current, true}});
        editor.SetFirstRoom();
        editor.show();
        Settle(200);
        editor.ChooseShape(1);
        Settle(200);
        ok = Save(editor, out + "/room-editor.png") && ok;
        editor.OkButton()->click();
        window.NewRoom(editor.Shape(), editor.Entries());
        objects.UseDatabase(editor.chosenDatabase);
    }
    if (!project.isEmpty() && window.OpenProject(project.toStdString()) < 0) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(project));
        ok = false;
    }
    Settle();
    ok = Save(window, out + "/main-window.png") && ok;
    return ok ? 0 : 1;
}
