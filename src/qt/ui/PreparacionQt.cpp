#include "ui/PreparacionQt.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace holdara {

bool PrepararAplicacionQt(QApplication& app) {
    // Owned by the application: installed translators must outlive every window.
    auto* traductor = new QTranslator(&app);
    const bool cargada =
        traductor->load(QLocale(QLocale::Spanish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (cargada) QCoreApplication::installTranslator(traductor);
    else delete traductor;

    QApplication::setWindowIcon(QIcon(":/holdara.png"));
    return cargada;
}

}  // namespace holdara
