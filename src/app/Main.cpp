#include <QApplication>

#include "GlobalClasses/TextTable.h"
#include "app/MainWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(ardelio::Text(0)));
    // On first start the data root gets the sample catalogues, so that no server is needed.
    ardelio::InstallSampleCatalogueIfMissing(ardelio::DataRoot());
    ardelio::TListaBaz databases;
    ardelio::MainWindow window({&databases, nullptr});
    window.show();
    window.ShowSampleDesign(ardelio::AddDefaultDatabaseEntry(databases));
    return QApplication::exec();
}
