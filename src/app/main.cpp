#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "lookup/ComandoConsulta.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ComandosAdministracion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazQt.h"
#include "util/InfoSistema.h"

namespace {

// holdara --consulta ...: one lookup on the session's company, the accepted
// values on standard output.
int EjecutarConsulta(int argc, char** argv, const std::vector<std::string>& argumentos) {
    std::string error;
    auto opciones = holdara::ComandoConsulta::Leer(argumentos, error);
    if (!opciones) {
        std::cerr << error << '\n' << holdara::ComandoConsulta::Uso();
        return holdara::ComandoConsulta::MalUso;
    }
    QApplication qapp(argc, argv);
    QFileInfo exe(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(exe.completeBaseName());
    holdara::InterfazQt qt;
    holdara::InterfazSelector ui(qt);
    // The session comes from --parametros, never from these arguments.
    holdara::Aplicacion app(ui, exe.absolutePath().toStdString(), exe.completeBaseName().toStdString(), "");
    app.FijarTerminacion([](int) {
        std::cerr << "No se abrio ninguna conexion\n";
        std::exit(holdara::ComandoConsulta::Cancelada);
    });
    holdara::ModGlobal global(app);
    return holdara::ComandoConsulta::Ejecutar(global, *opciones, std::cout, holdara::FabricaAvisoQt());
}

}  // namespace

int main(int argc, char** argv) {
    // Administration commands run without windows.
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (holdara::ComandosAdministracion::EsComando(argumentos))
        return holdara::ComandosAdministracion::Ejecutar(argumentos, holdara::InfoSistema::CarpetaEjecutable(),
                                                         std::cin, std::cout, std::cerr);

    if (holdara::ComandoConsulta::EsComando(argumentos)) return EjecutarConsulta(argc, argv, argumentos);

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
