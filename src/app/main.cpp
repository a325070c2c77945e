#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "startup/Aplicacion.h"
#include "ui/InterfazQt.h"

int main(int argc, char** argv) {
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
    ui.MsgBox("Holdara", holdara::Estilo::Informacion, {});
    return 0;
}
