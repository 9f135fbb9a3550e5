// Makes the README's pictures: the room editor as a new user first sees it, and the main window
// with a project loaded in both its modes, each saved as PNG.
// With --all, the small windows too.
//   ardelio-screenshots --out DIR [--data DIR] [--project FILE.npf] [--all]

#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdio>
#include <string>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/BigPreview.h"
#include "app/CataloguePanel.h"
#include "app/ElementsTree.h"
#include "app/HelpDialog.h"
#include "app/MainWindow.h"
#include "app/PriceEditor.h"
#include "app/ProxyDialog.h"
#include "app/RoomEditor.h"
#include "app/StatusWindow.h"
#include "app/UiSupport.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"
#include "room/Walls.h"

using namespace ardelio;

namespace {

// Lets the windows lay out, paint and draw their first 3D frames.
void Settle(int milliseconds = 1000) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// From the screen when the window holds a native child window (the 3D view), which a widget's own
// grab leaves out.
bool Save(QWidget& widget, const QString& path, bool fromScreen = false) {
    const QPixmap picture =
        fromScreen && widget.screen() ? widget.screen()->grabWindow(widget.winId()) : widget.grab();
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("saved: %s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

template <typename Dialog>
bool SaveDialog(Dialog& dialog, const QString& path) {
    dialog.show();
    Settle(200);
    const bool saved = Save(dialog, path);
    dialog.close();
    return saved;
}

bool SaveSmallWindows(QWidget& window, ApplicationObjects& objects, const QString& out) {
    bool ok = true;
    TFormStatus& status = objects.Status();
    status.BeginProgress(0, 100, UiText(14));
    status.StepProgress(40, UiText(14));
    Settle(200);
    ok = Save(status, out + "/status-window.png") && ok;
    status.hide();
    TAboutForm1 about(&window);
    ok = SaveDialog(about, out + "/about.png") && ok;
    TForm6 help(&window);
    ok = SaveDialog(help, out + "/help.png") && ok;
    TForm1 price(&window);
    price.SetPrice(1250);
    ok = SaveDialog(price, out + "/price.png") && ok;
    TProxyServerForm1 proxy(&window);
    ok = SaveDialog(proxy, out + "/proxy.png") && ok;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(200, 180, 150));
    TBigPrevForm1 preview("Szafka", picture, 40, &window);
    ok = SaveDialog(preview, out + "/large-preview.png") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    ArdelioApplication application(argc, argv);
    QString out, data, project;
    bool all = false;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == "--all") {
            all = true;
        } else if (hasValue && arguments[i] == "--out") {
            out = arguments[++i];
        } else if (hasValue && arguments[i] == "--data") {
            data = arguments[++i];
        } else if (hasValue && arguments[i] == "--project") {
            project = arguments[++i];
        }
    }
    if (out.isEmpty()) {
        std::fputs("usage: ardelio-screenshots --out DIR [--data DIR] [--project FILE.npf] [--all]\n",
                   stderr);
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
    objects.LoadTileCatalogue();
    // A group of furniture chosen, as a user starts.
    QTreeWidgetItem* group = window.GroupsTree()->topLevelItem(0);
    if (group && group->childCount() > 0) {
        group->setExpanded(true);
        group = group->child(0);
    }
    if (group) {
        window.GroupsTree()->setCurrentItem(group);
        window.Catalogue()->ShowGroupElements(group->data(0, ElementsTree::kGroupRole).toInt());
    }
    Settle();
    ok = Save(window, out + "/main-window.png") && ok;
    // The same design in 3D mode, with a wall's painted band selected.
    window.SwitchTo3D();
    Settle();
    window.ShowSelection({SurfaceKind::WallBand, -1, 1, std::string(kBandPainted)});
    window.Catalogue()->SelectColoursPage();
    Settle();
    ok = Save(window, out + "/main-window-3d.png", true) && ok;
    window.SwitchToPlan();
    if (all) ok = SaveSmallWindows(window, objects, out) && ok;
    return ok ? 0 : 1;
}
