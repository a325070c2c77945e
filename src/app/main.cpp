#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ComandosAdministracion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazQt.h"
#include "util/InfoSistema.h"

int main(int argc, char** argv) {
    // Administration commands run without windows.
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (holdara::ComandosAdministracion::EsComando(argumentos))
        return holdara::ComandosAdministracion::Ejecutar(argumentos, holdara::InfoSistema::CarpetaEjecutable(),
                                                         std::cin, std::cout, std::cerr);

    QApplication qapp(argc, argv);
    QFileInfo exe(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(exe.completeBaseName());

    // The suite hands the session over as the arguments joined by single blanks.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    holdara::InterfazQt ui;
    holdara::Aplicacion app(ui, exe.absolutePath().toStdString(), exe.completeBaseName().toStdString(),
                            args.join(' ').toStdString());
    app.FijarTerminacion([](int codigo) { std::exit(codigo); });
    holdara::ModGlobal global(app);

    holdara::FrmHoldara frm(global);
    ui.FijarPadre(&frm);
    frm.Form_Load();
    frm.show();
    return qapp.exec();
}
